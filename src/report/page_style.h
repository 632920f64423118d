// The opening of the style element that the QA report and the area report
// share.

#pragma once

#include <string_view>

namespace kestrin {

/// The opening of the style element of the QA report and the area report:
/// the page's font and width, colours kept in print, the headings and the
/// verdict line. Each report adds its own rules and closes the element.
inline constexpr std::string_view kPageStyleStart = R"(<style>
body { font-family: "Liberation Sans", Arial, Helvetica, sans-serif; font-size: 10pt; color: #111; margin: 16px; max-width: 760px; }
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
h1 { font-size: 15pt; margin: 0 0 6px; }
h2 { font-size: 11.5pt; margin: 12px 0 4px; border-bottom: 1px solid #999; }
p.verdict { font-size: 10.5pt; font-weight: bold; margin: 4px 0 8px; padding: 4px 8px; border-left: 6px solid; }
p.verdict.good { border-color: #2e7d32; background: #e8f5e9; }
p.verdict.short { border-color: #c62828; background: #fff3e0; }
)";

}  // namespace kestrin

// The Win32 dialog platform, driven as a user would drive it: a second
// thread finds the dialog, the file-open dialog or the message box on the
// screen and types into their controls and clicks their buttons, while the
// test thread runs them modally.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// Brings windows.h without its DialogBox macro, and dialog_platform.h.
#include "options/win32_dialog_platform.h"
#include "platform/utf16_win32.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// Control ids of the common file-open dialog (dlgs.h).
constexpr int kFileNameCombo = 0x47C;  // cmb13: the file name
constexpr int kFileTypeCombo = 0x470;  // cmb1: the filter entries
constexpr int kReadOnlyBox = 0x410;    // chx1

// The top-level window of `thread` whose caption is `caption`, once it is
// visible; null after 10 s.
HWND WaitForWindow(DWORD thread, std::wstring_view caption) {
  struct Search {
    std::wstring_view caption;
    HWND found = nullptr;
  };
  for (int i = 0; i < 1000; ++i) {
    Search search{caption};
    ::EnumThreadWindows(
        thread,
        [](HWND window, LPARAM p) -> BOOL {
          auto* s = reinterpret_cast<Search*>(p);
          wchar_t text[128] = {};
          ::GetWindowTextW(window, text, 128);
          if (::IsWindowVisible(window) && s->caption == text) {
            s->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    ::Sleep(10);
  }
  return nullptr;
}

std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, 1024);
  return text;
}

// The child of `parent` whose text is `text`, or null.
HWND ChildWithText(HWND parent, std::wstring_view text) {
  struct Search {
    std::wstring_view text;
    HWND found = nullptr;
  } search{text};
  ::EnumChildWindows(
      parent,
      [](HWND child, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (TextOf(child) == s->text) {
          s->found = child;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Whether `box` shows the system's `icon` (IDI_...).
bool ShowsIcon(HWND box, const wchar_t* icon) {
  struct Search {
    HICON wanted;
    bool found = false;
  } search{::LoadIconW(nullptr, icon)};
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if ((::GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0)) == s->wanted) {
          s->found = true;
        }
        return !s->found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// What a user does, from the second thread.
void Click(HWND dialog, int id) { ::SendMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Selects all of an edit box and types `text` over it, key by key.
void TypeOver(HWND dialog, int id, std::wstring_view text) {
  const HWND box = ::GetDlgItem(dialog, id);
  ::SendMessageW(box, EM_SETSEL, 0, -1);
  for (const wchar_t c : text) ::SendMessageW(box, WM_CHAR, c, 1);
}

// Pastes `text` over the whole content of an edit box at once.
void PasteOver(HWND dialog, int id, std::wstring_view text) {
  ::SendMessageW(::GetDlgItem(dialog, id), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(std::wstring(text).c_str()));
}

// A key that the dialog's own message loop sees, as from the keyboard.
void PressKey(HWND window, WPARAM key) {
  ::PostMessageW(window, WM_KEYDOWN, key, 1);
  ::PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

// Runs `show` on this thread and `script` on a second one as soon as the
// window with `caption` is visible; closes that window afterwards if it is
// still open (also after a failed check), so that no test waits forever.
void RunWithUser(std::wstring_view caption, const std::function<void()>& show,
                 const std::function<void(HWND)>& script) {
  const DWORD thread = ::GetCurrentThreadId();
  bool found = true;
  std::thread user([&] {
    const HWND window = WaitForWindow(thread, caption);
    found = window != nullptr;
    if (!found) return;
    script(window);
    if (::IsWindow(window)) ::PostMessageW(window, WM_CLOSE, 0, 0);
  });
  show();
  user.join();
  EXPECT_TRUE(found) << "no window \"" << WideToUtf8(caption) << "\"";
}

// The options dialog with the writes and handlers of the options logic, run
// modally while `script` acts.
struct DialogRun {
  Win32DialogBox box;
  std::vector<std::pair<int, std::string>> events;  // control id, its text then

  int Run(const std::function<void(HWND)>& script) {
    int result = 0;
    RunWithUser(
        L"Kestrin Options", [&] { result = box.RunModal(); }, script);
    return result;
  }

  // Records each event with the control's text as the handler reads it.
  void RecordEvents(std::initializer_list<int> ids) {
    for (const int id : ids) {
      box.AttachHandler(
          id, [this](int control) { events.emplace_back(control, box.ReadText(control)); });
    }
  }
};

struct ControlLayout {
  int id;
  const wchar_t* text;
  RECT units;  // x, y, width, height in dialog units
};

// The template's controls, texts, positions and sizes.
const ControlLayout kLayout[] = {
    {2, L"Cancel", {279, 131, 50, 14}},
    {1001, L" ", {81, 58, 372, 12}},
    {1004, L"LCD Directory", {26, 60, 51, 8}},
    {1, L"OK", {203, 131, 50, 14}},
    {1007, L"Click to Browse ", {469, 53, 92, 14}},
    {1010, L"Kestrin", {255, 7, 53, 8}},
    {1012, L"Directory Not Found !!", {481, 69, 75, 8}},
    {1015, L"ZoneID", {27, 90, 24, 8}},
    {1016, L"     ", {81, 88, 35, 14}},
    {1017,
     L"MOVES ZoneID (i.e., FIPS State/Cty Code plus '0') (Sample: 261610)",
     {120, 90, 359, 8}},
    {1018,
     L"Enter full path to LCD directory. Or, use \"Click To Browse\" to find one LCD file, so "
     L"program can retrieve the directory.",
     {81, 71, 381, 8}},
    {1019,
     L"Program reads the NCDC Unedited Hourly Local Climatological Data (LCD) ASCII data and "
     L"converts it to MOVES Temperature/RH CSV Input Format.",
     {161, 16, 244, 28}},
    {1020, L"", {81, 104, 398, 8}},
};

// x, y, width and height in dialog units to pixels, each on its own, as the
// dialog manager places a control: x + width rounds differently.
RECT PixelsOf(HWND dialog, RECT units) {
  ::MapDialogRect(dialog, &units);
  return RECT{units.left, units.top, units.left + units.right, units.top + units.bottom};
}

// A control's rectangle in the dialog's client coordinates.
RECT ClientRect(HWND dialog, HWND control) {
  RECT r{};
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

TEST(Win32DialogTest, OpensAsTheTemplateSays) {
  DialogRun run;
  const int result = run.Run([](HWND dialog) {
    EXPECT_EQ(TextOf(dialog), L"Kestrin Options");
    RECT frame{};
    ::GetWindowRect(dialog, &frame);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    RECT client{};
    ::GetClientRect(dialog, &client);
    const RECT size = PixelsOf(dialog, RECT{0, 0, 590, 155});
    EXPECT_TRUE(SameRect(client, size)) << Describe(client) << " for " << Describe(size);

    for (const ControlLayout& c : kLayout) {
      const HWND control = ::GetDlgItem(dialog, c.id);
      ASSERT_NE(control, nullptr) << c.id;
      EXPECT_EQ(TextOf(control), c.text) << c.id;
      const RECT want = PixelsOf(dialog, c.units);
      const RECT got = ClientRect(dialog, control);
      EXPECT_TRUE(SameRect(got, want))
          << c.id << ": " << Describe(got) << " for " << Describe(want);
    }
    // The picture takes the size of its 50 x 40 bitmap at its place.
    const HWND picture = ::GetDlgItem(dialog, 103);
    ASSERT_NE(picture, nullptr);
    const auto bitmap =
        reinterpret_cast<HBITMAP>(::SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_NE(::GetObjectW(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 50);
    EXPECT_EQ(info.bmHeight, 40);
    const RECT place = PixelsOf(dialog, RECT{91, 7, 33, 23});
    const RECT shown = ClientRect(dialog, picture);
    EXPECT_EQ(shown.left, place.left);
    EXPECT_EQ(shown.top, place.top);

    // Arial 8 pt.
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    LOGFONTW logical{};
    ASSERT_NE(::GetObjectW(font, sizeof logical, &logical), 0);
    EXPECT_STREQ(logical.lfFaceName, L"Arial");
    const HDC screen = ::GetDC(nullptr);
    EXPECT_EQ(logical.lfHeight, -::MulDiv(8, ::GetDeviceCaps(screen, LOGPIXELSY), 72));
    ::ReleaseDC(nullptr, screen);

    // OK is the default button and disabled; the focus is on Cancel; the
    // tab stops are Cancel, OK, the browse button and the zone box.
    EXPECT_EQ(LOWORD(::SendMessageW(dialog, DM_GETDEFID, 0, 0)), 1);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, 1)));
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    ASSERT_TRUE(::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &gui));
    EXPECT_EQ(gui.hwndFocus, ::GetDlgItem(dialog, 2));
    std::vector<int> tab_stops;
    for (HWND c = ::GetWindow(dialog, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
      if ((::GetWindowLongPtrW(c, GWL_STYLE) & WS_TABSTOP) != 0) {
        tab_stops.push_back(::GetDlgCtrlID(c));
      }
    }
    EXPECT_EQ(tab_stops, (std::vector<int>{2, 1, 1007, 1016}));
    // The zone box takes digits only; the title label is one line,
    // centred vertically.
    EXPECT_NE(::GetWindowLongPtrW(::GetDlgItem(dialog, 1016), GWL_STYLE) & ES_NUMBER, 0);
    const LONG_PTR title = ::GetWindowLongPtrW(::GetDlgItem(dialog, 1010), GWL_STYLE);
    EXPECT_EQ(title & SS_TYPEMASK, SS_LEFTNOWORDWRAP);
    EXPECT_NE(title & SS_CENTERIMAGE, 0);
    // The group box, the one control without an id, and the description.
    const HWND group = ChildWithText(dialog, L"User Input");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(::GetWindowLongPtrW(group, GWL_STYLE) & BS_TYPEMASK, BS_GROUPBOX);
    EXPECT_TRUE(SameRect(ClientRect(dialog, group), PixelsOf(dialog, RECT{19, 42, 553, 75})));
    const HWND description = ChildWithText(dialog,
                                           L"Program reads the NCDC Unedited Hourly Local "
                                           L"Climatological Data (LCD) ASCII data and converts "
                                           L"it to MOVES Temperature/RH CSV Input Format.");
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(
        SameRect(ClientRect(dialog, description), PixelsOf(dialog, RECT{161, 16, 244, 28})));
    // Its lines, wrapped at its width in its font, fit its height: no word
    // is cut off at the bottom.
    RECT room{};
    ::GetClientRect(description, &room);
    RECT needed = room;
    const HDC dc = ::GetDC(description);
    const HGDIOBJ old_font = ::SelectObject(dc, font);
    const std::wstring text = TextOf(description);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
                DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, old_font);
    ::ReleaseDC(description, dc);
    EXPECT_LE(needed.bottom - needed.top, room.bottom - room.top)
        << "the description needs " << Describe(needed) << " in " << Describe(room);
  });
  EXPECT_EQ(result, 2);  // closed with the close box
}

TEST(Win32DialogTest, TheUsersEditsReachTheHandlersAndOkEndsWithOne) {
  DialogRun run;
  Win32DialogBox& box = run.box;
  // The writes of the options logic before the dialog opens: none raises an
  // event, although the handlers are attached first.
  run.RecordEvents({1001, 1007, 1016});
  box.SetText(1001, " ");
  box.SetTextLength(1016, 5);
  box.SetText(1016, "     ");
  box.SetText(1017, "MOVES ZoneID");
  box.Enable(1, false);
  std::string seen_before_typing;
  int directory_events = 0;
  // The directory handler rewrites its own box once, as a browse does, and
  // the status label; neither write is an event.
  box.AttachHandler(1001, [&](int id) {
    run.events.emplace_back(id, box.ReadText(id));
    if (++directory_events == 1) box.SetText(1001, "Z:\\lcd\\");
    box.SetText(1012, "Directory Exists");
  });
  box.AttachHandler(1016, [&](int id) {
    run.events.emplace_back(id, box.ReadText(id));
    const bool valid = box.ReadText(id) == "261620";
    box.SetText(1017, valid ? "Valid ZoneID Entry" : "INVALID ZoneID");
    box.Enable(1, valid);
  });

  const int result = run.Run([&](HWND dialog) {
    seen_before_typing = WideToUtf8(TextOf(::GetDlgItem(dialog, 1017)));
    PasteOver(dialog, 1001, L"Z:\\lcd");
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, 1001)), L"Z:\\lcd\\");
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, 1012)), L"Directory Exists");
    TypeOver(dialog, 1016, L"26162");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, 1)));
    TypeOver(dialog, 1016, L"261620");
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, 1017)), L"Valid ZoneID Entry");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, 1)));
    Click(dialog, 1);
  });

  EXPECT_EQ(result, 1);
  EXPECT_EQ(seen_before_typing, "MOVES ZoneID");
  const std::vector<std::pair<int, std::string>> expected = {
      {1001, "Z:\\lcd"}, {1016, "2"},     {1016, "26"},    {1016, "261"},
      {1016, "2616"},    {1016, "26162"}, {1016, "2"},     {1016, "26"},
      {1016, "261"},     {1016, "2616"},  {1016, "26162"}, {1016, "261620"},
  };
  EXPECT_EQ(run.events, expected);
  // After the dialog, the controls read as they were when it closed.
  EXPECT_EQ(box.ReadText(1016), "261620");
  EXPECT_EQ(box.ReadText(1001), "Z:\\lcd\\");
  EXPECT_EQ(box.ReadText(1017), "Valid ZoneID Entry");
}

TEST(Win32DialogTest, WritesBeforeTheDialogOpensApplyInOrder) {
  DialogRun run;
  run.RecordEvents({1001, 1016});
  run.box.SetText(1016, "1234567");
  run.box.SetTextLength(1016, 5);
  run.box.SetText(1001, "Z:\\");
  run.box.SetTextLength(1001, 5);
  // Before the dialog opens, a control reads as what was written into it.
  EXPECT_EQ(run.box.ReadText(1016), "12345");
  EXPECT_EQ(run.box.ReadText(1001), "Z:\\  ");
  EXPECT_EQ(run.box.ReadText(1018), "");
  run.box.Enable(1, true);
  run.box.Enable(1007, false);
  const int result = run.Run([](HWND dialog) {
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, 1016)), L"12345");
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, 1001)), L"Z:\\  ");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, 1)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, 1007)));
    Click(dialog, 1);
  });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(run.events.empty());
}

TEST(Win32DialogTest, TheZoneBoxRefusesTypedNonDigits) {
  DialogRun run;
  run.RecordEvents({1016});
  run.Run([](HWND dialog) {
    TypeOver(dialog, 1016, L"2a6-1 6.2x0");
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, 1016)), L"261620");
  });
  const std::vector<std::pair<int, std::string>> expected = {
      {1016, "2"}, {1016, "26"}, {1016, "261"}, {1016, "2616"}, {1016, "26162"}, {1016, "261620"},
  };
  EXPECT_EQ(run.events, expected);
}

// How the user gives an edit box the focus.
enum class FocusBy { kClickLeft, kClickRight, kTab };

struct FocusCase {
  const char* name;
  int id;
  FocusBy by;
  const char* held;  // the box's text before; null: the blanks it starts with
  const wchar_t* typed;
  const wchar_t* shown;  // the box's text afterwards
};

void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }

class Win32BlanksOnFocusTest : public ::testing::TestWithParam<FocusCase> {};

// The selection of an edit box: first and one past the last character.
std::pair<DWORD, DWORD> SelectionOf(HWND box) {
  DWORD first = 0;
  DWORD end = 0;
  ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&end));
  return {first, end};
}

// Whether `done` comes true within 5 s.
bool Within5s(const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    ::Sleep(10);
  }
  return done();
}

// A box of blanks is selected whole when it gets the focus, so that typing
// replaces the blanks; a box with a value keeps it.
TEST_P(Win32BlanksOnFocusTest, TypingReplacesTheBlanks) {
  const FocusCase& c = GetParam();
  DialogRun run;
  run.box.SetText(1001, " ");
  run.box.SetText(1016, "     ");
  if (c.held != nullptr) run.box.SetText(c.id, c.held);
  run.Run([&c](HWND dialog) {
    const HWND box = ::GetDlgItem(dialog, c.id);
    const std::wstring before = TextOf(box);
    if (c.by == FocusBy::kTab) {
      ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(dialog, 1007)),
                     TRUE);
      PressKey(::GetDlgItem(dialog, 1007), VK_TAB);
    } else {
      RECT r{};
      ::GetClientRect(box, &r);
      const int x = c.by == FocusBy::kClickLeft ? 2 : r.right - 2;
      const LPARAM at = MAKELPARAM(x, r.bottom / 2);
      ::SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
      ::SendMessageW(box, WM_LBUTTONUP, 0, at);
    }
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    const DWORD thread = ::GetWindowThreadProcessId(dialog, nullptr);
    EXPECT_TRUE(Within5s([&] { return ::GetGUIThreadInfo(thread, &gui) && gui.hwndFocus == box; }))
        << "the box did not get the focus";
    const auto whole = std::make_pair(DWORD{0}, static_cast<DWORD>(before.size()));
    if (c.held == nullptr) {
      EXPECT_TRUE(Within5s([&] { return SelectionOf(box) == whole; }))
          << SelectionOf(box).first << "-" << SelectionOf(box).second;
    } else {
      ::Sleep(200);  // time for a selection that must not come
      EXPECT_EQ(SelectionOf(box).first, SelectionOf(box).second);
    }
    // Typed keys queue behind what the dialog has posted to itself.
    for (const wchar_t ch : std::wstring_view(c.typed)) ::PostMessageW(box, WM_CHAR, ch, 1);
    EXPECT_TRUE(Within5s([&] { return TextOf(box) == c.shown; })) << WideToUtf8(TextOf(box));
  });
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Win32BlanksOnFocusTest,
    ::testing::Values(
        FocusCase{"ZoneBoxClickedAtItsRightEnd", 1016, FocusBy::kClickRight, nullptr, L"191530",
                  L"191530"},
        FocusCase{"ZoneBoxClickedAtItsLeftEnd", 1016, FocusBy::kClickLeft, nullptr, L"191530",
                  L"191530"},
        FocusCase{"ZoneBoxReachedWithTab", 1016, FocusBy::kTab, nullptr, L"191530", L"191530"},
        FocusCase{"DirectoryBoxClickedAtItsRightEnd", 1001, FocusBy::kClickRight, nullptr,
                  L"Z:\\lcd", L"Z:\\lcd"},
        FocusCase{"DirectoryBoxClickedAtItsLeftEnd", 1001, FocusBy::kClickLeft, nullptr, L"Z:\\lcd",
                  L"Z:\\lcd"},
        FocusCase{"ZoneBoxHoldingDigits", 1016, FocusBy::kClickRight, "2616", L"20", L"261620"},
        FocusCase{"DirectoryBoxHoldingAPath", 1001, FocusBy::kClickRight, "Z:\\l", L"cd",
                  L"Z:\\lcd"}),
    [](const auto& p) { return std::string(p.param.name); });

struct EndingCase {
  const char* name;
  std::function<void(HWND)> act;
  int result;
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class Win32DialogEndingTest : public ::testing::TestWithParam<EndingCase> {};

TEST_P(Win32DialogEndingTest, EndsAsTheUserSays) {
  DialogRun run;
  // The browse button has a handler: its clicks end nothing, unless the
  // handler ends the dialog itself.
  run.box.AttachHandler(1007, [&run](int) { run.box.End(-2); });
  run.box.AttachHandler(1016, [&run](int) { run.box.Enable(1, true); });
  EXPECT_EQ(run.Run(GetParam().act), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, Win32DialogEndingTest,
    ::testing::Values(
        EndingCase{"Cancel", [](HWND d) { Click(d, 2); }, 2},
        EndingCase{"Escape", [](HWND d) { PressKey(::GetDlgItem(d, 2), VK_ESCAPE); }, 2},
        EndingCase{"CloseBox", [](HWND d) { ::PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, 2},
        EndingCase{"OkOnceEnabled",
                   [](HWND d) {
                     TypeOver(d, 1016, L"1");
                     Click(d, 1);
                   },
                   1},
        // A disabled OK cannot be clicked: the dialog stays until closed.
        EndingCase{"DisabledOk",
                   [](HWND d) {
                     Click(d, 1);
                     ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED),
                                    reinterpret_cast<LPARAM>(::GetDlgItem(d, 1)));
                     ::Sleep(100);
                     EXPECT_TRUE(::IsWindowVisible(d));
                   },
                   2},
        EndingCase{"EndedByAHandler", [](HWND d) { Click(d, 1007); }, -2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Win32DialogTest, AModuleWithoutTheTemplateCannotShowIt) {
  Win32DialogBox box(::GetModuleHandleW(L"kernel32.dll"));
  EXPECT_EQ(box.RunModal(), kDialogNotShown);
}

struct AnswerCase {
  const char* name;
  std::function<void(HWND)> answer;
  bool yes;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class Win32QuestionTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Win32QuestionTest, AsksWithAnExclamationAndNoAsDefault) {
  Win32UserPrompts prompts;
  YesNoQuestion question;
  question.caption = "File Open Error";
  question.text = "A File Must be Selected\r\rTerminate Program?";
  bool answer = !GetParam().yes;
  RunWithUser(
      L"File Open Error", [&] { answer = prompts.AskYesNo(question); },
      [](HWND box) {
        // "\r" starts a new line: two of them leave an empty line.
        EXPECT_NE(ChildWithText(box, L"A File Must be Selected\r\n\r\nTerminate Program?"),
                  nullptr);
        EXPECT_TRUE(ShowsIcon(box, IDI_EXCLAMATION));
        EXPECT_NE(::GetDlgItem(box, IDYES), nullptr);
        EXPECT_EQ(::GetDlgItem(box, IDCANCEL), nullptr);
        // No is the default button, with the focus.
        const HWND no = ::GetDlgItem(box, IDNO);
        ASSERT_NE(no, nullptr);
        EXPECT_EQ(::GetWindowLongPtrW(no, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
        GUITHREADINFO gui{};
        gui.cbSize = sizeof gui;
        ASSERT_TRUE(::GetGUIThreadInfo(::GetWindowThreadProcessId(box, nullptr), &gui));
        EXPECT_EQ(gui.hwndFocus, no);
        GetParam().answer(box);
      });
  EXPECT_EQ(answer, GetParam().yes);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Win32QuestionTest,
    ::testing::Values(
        AnswerCase{"Yes", [](HWND box) { Click(box, IDYES); }, true},
        AnswerCase{"No", [](HWND box) { Click(box, IDNO); }, false},
        AnswerCase{"Enter", [](HWND box) { PressKey(::GetDlgItem(box, IDNO), VK_RETURN); }, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Win32PromptsTest, TheRunSummaryShowsTheBatchWordsWithItsIcon) {
  for (const bool failed : {false, true}) {
    Win32UserPrompts prompts;
    RunSummary summary;
    summary.caption = "Kestrin";
    summary.text = "Wrote Z:\\lcd\\KESTRIN.Output.CSV\nMonths filled: 1 to 12";
    summary.failed = failed;
    RunWithUser(
        L"Kestrin", [&] { prompts.ShowRunSummary(summary); },
        [failed](HWND box) {
          EXPECT_NE(
              ChildWithText(box, L"Wrote Z:\\lcd\\KESTRIN.Output.CSV\r\nMonths filled: 1 to 12"),
              nullptr);
          EXPECT_TRUE(ShowsIcon(box, failed ? IDI_ERROR : IDI_INFORMATION)) << failed;
          EXPECT_NE(::GetDlgItem(box, IDOK), nullptr);
          EXPECT_EQ(::GetDlgItem(box, IDNO), nullptr);
          // A summary that names no report offers none.
          EXPECT_EQ(::GetDlgItem(box, kOpenReportButtonId), nullptr);
          Click(box, IDOK);
        });
  }
}

// A completed run's box has OK and, beside it, the button that opens the
// report; the box tells which one ended it.
TEST(Win32PromptsTest, TheRunSummaryOffersToOpenTheReport) {
  struct Case {
    const char* name;
    int button;
    bool open;
  };
  for (const Case& c :
       {Case{"OK", IDOK, false}, Case{"Open QA Report", kOpenReportButtonId, true}}) {
    SCOPED_TRACE(c.name);
    Win32UserPrompts prompts;
    RunSummary summary;
    summary.caption = "Kestrin";
    summary.text = "wrote Z:\\lcd\\KESTRIN.Output.CSV; report: Z:\\lcd\\KESTRIN.Report.html";
    summary.report_path = "Z:\\lcd\\KESTRIN.Report.html";
    bool open = !c.open;
    RunWithUser(
        L"Kestrin", [&] { open = prompts.ShowRunSummary(summary); },
        [&c](HWND box) {
          EXPECT_NE(ChildWithText(box,
                                  L"wrote Z:\\lcd\\KESTRIN.Output.CSV; report: "
                                  L"Z:\\lcd\\KESTRIN.Report.html"),
                    nullptr);
          EXPECT_NE(::GetDlgItem(box, IDOK), nullptr);
          const HWND button = ::GetDlgItem(box, kOpenReportButtonId);
          ASSERT_NE(button, nullptr);
          EXPECT_EQ(TextOf(button), L"Open QA Report");
          Click(box, c.button);
        });
    EXPECT_EQ(open, c.open);
  }
}

// The box is wide enough to show each path of a run's summary on one line:
// a narrower one breaks a path after its drive's colon.
TEST(Win32PromptsTest, TheRunSummaryShowsEachPathOnOneLine) {
  const std::string dir = "C:\\Users\\someone\\Documents\\LCD-downloads\\Lincoln-2012";
  const std::vector<std::string> paths = {dir + "\\KESTRIN.Output.CSV",
                                          dir + "\\KESTRIN.Report.html"};
  Win32UserPrompts prompts;
  RunSummary summary;
  summary.caption = "Kestrin";
  summary.text = "wrote " + paths[0] +
                 " from 12 file(s); months filled: 01 02 03 04 05 06 07 08 09 10 11 12; "
                 "months missing: none; report: " +
                 paths[1];
  summary.report_path = paths[1];
  RunWithUser(
      L"Kestrin", [&] { prompts.ShowRunSummary(summary); },
      [&](HWND box) {
        const HWND content = ChildWithText(box, WindowsText(summary.text));
        ASSERT_NE(content, nullptr);
        RECT room{};
        ::GetClientRect(content, &room);
        const HDC dc = ::GetDC(content);
        const HGDIOBJ old_font =
            ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(content, WM_GETFONT, 0, 0)));
        for (const std::string& path : paths) {
          const std::wstring wide = WindowsText(path);
          SIZE size{};
          ASSERT_TRUE(
              ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size));
          EXPECT_LE(size.cx, room.right - room.left) << path << " in " << Describe(room);
        }
        ::SelectObject(dc, old_font);
        ::ReleaseDC(content, dc);
        Click(box, IDOK);
      });
}

// The box that names a report the browser could not open: its words with a
// warning, and OK to close it.
TEST(Win32PromptsTest, TheNoticeShowsItsWordsWithAWarning) {
  Win32UserPrompts prompts;
  Notice notice;
  notice.caption = "Kestrin";
  notice.text =
      "The QA report could not be opened in a browser. Open this file by hand:\n\n"
      "Z:\\lcd\\KESTRIN.Report.html";
  bool shown = false;
  RunWithUser(
      L"Kestrin",
      [&] {
        prompts.ShowNotice(notice);
        shown = true;
      },
      [](HWND box) {
        EXPECT_NE(ChildWithText(box,
                                L"The QA report could not be opened in a browser. Open this file "
                                L"by hand:\r\n\r\nZ:\\lcd\\KESTRIN.Report.html"),
                  nullptr);
        EXPECT_TRUE(ShowsIcon(box, IDI_WARNING));
        EXPECT_EQ(::GetDlgItem(box, IDNO), nullptr);
        EXPECT_EQ(::GetDlgItem(box, kOpenReportButtonId), nullptr);
        ASSERT_NE(::GetDlgItem(box, IDOK), nullptr);
        Click(box, IDOK);
      });
  EXPECT_TRUE(shown);
}

// ShellExecuteW's failures are reported: a missing file, and a file of a
// kind no program opens.
TEST(Win32PromptsTest, OpeningFailsWhereNoProgramOpensTheFile) {
  std::random_device random;
  const fs::path dir = fs::temp_directory_path() / ("kestrin-shell-" + std::to_string(random()));
  fs::create_directories(dir);
  std::ofstream(dir / "report.kestrin-unknown-kind") << "x";
  Win32UserPrompts prompts;
  for (const fs::path& file : {dir / "missing.html", dir / "report.kestrin-unknown-kind"}) {
    EXPECT_FALSE(prompts.OpenInDefaultProgram(WideToUtf8(file.wstring()))) << file.string();
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

class Win32FileOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("kestrin-open-" + std::to_string(random()));
    fs::create_directories(dir_ / L"Météo");
    std::ofstream(dir_ / L"Météo" / "jan.txt") << "x";
    request_.title = "Open: Select File for Unit 49";
    request_.filter_description = "LCD ASCII Files(*.txt)";
    request_.filter_pattern = "*.txt";
    request_.max_name_length = 255;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::optional<std::string> Choose(const std::function<void(HWND)>& script) {
    Win32UserPrompts prompts;
    std::optional<std::string> chosen = "not asked";
    RunWithUser(
        L"Open: Select File for Unit 49", [&] { chosen = prompts.ChooseFile(request_); }, script);
    return chosen;
  }

  fs::path dir_;
  OpenFileRequest request_;
};

TEST_F(Win32FileOpenTest, ReturnsTheChosenFilesFullName) {
  const fs::path file = dir_ / L"Météo" / "jan.txt";
  const fs::path before = fs::current_path();
  const std::optional<std::string> chosen = Choose([&](HWND dialog) {
    const HWND types = ::GetDlgItem(dialog, kFileTypeCombo);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(TextOf(types), L"LCD ASCII Files(*.txt)");
    const HWND read_only = ::GetDlgItem(dialog, kReadOnlyBox);
    EXPECT_TRUE(read_only == nullptr || !::IsWindowVisible(read_only));
    ::SendMessageW(::GetDlgItem(dialog, kFileNameCombo), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(file.c_str()));
    Click(dialog, IDOK);
  });
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, WideToUtf8(file.native()));
  // The dialog left the current directory where it was.
  EXPECT_EQ(fs::current_path(), before);
}

TEST_F(Win32FileOpenTest, ClosedWithoutAFileGivesNothing) {
  EXPECT_EQ(Choose([](HWND dialog) { Click(dialog, IDCANCEL); }), std::nullopt);
}

TEST_F(Win32FileOpenTest, ANameLongerThanTheCallerTakesGivesNothing) {
  const fs::path file = dir_ / L"Météo" / "jan.txt";
  request_.max_name_length = WideToUtf8(file.native()).size() - 1;
  EXPECT_EQ(Choose([&](HWND dialog) {
              ::SendMessageW(::GetDlgItem(dialog, kFileNameCombo), WM_SETTEXT, 0,
                             reinterpret_cast<LPARAM>(file.c_str()));
              Click(dialog, IDOK);
            }),
            std::nullopt);
}

TEST(WindowsTextTest, EveryLineEndBecomesCrLf) {
  EXPECT_EQ(WindowsText("a\rb"), L"a\r\nb");
  EXPECT_EQ(WindowsText("a\nb"), L"a\r\nb");
  EXPECT_EQ(WindowsText("a\r\nb"), L"a\r\nb");
  EXPECT_EQ(WindowsText("A\r\rB"), L"A\r\n\r\nB");
  EXPECT_EQ(WindowsText("end\n"), L"end\r\n");
  EXPECT_EQ(WindowsText("M\xC3\xA9t\xC3\xA9o"), L"M\u00E9t\u00E9o");
  EXPECT_EQ(WindowsText("bad \xC3 byte"), L"bad \uFFFD byte");
  EXPECT_EQ(WindowsText(""), L"");
}

}  // namespace
}  // namespace kestrin

"""C++ string literals for the table-writing scripts (make-counties.py,
make-stations.py)."""


def c_string(text):
    """`text` as one C++ string literal: quotes and backslashes escaped, bytes
    outside printable ASCII as three-digit octal escapes of their UTF-8 form
    (three digits, so that a digit after them cannot join them)."""
    out = []
    for ch in text:
        if ch in '"\\':
            out.append("\\" + ch)
        elif 32 <= ord(ch) < 127:
            out.append(ch)
        else:
            out.append("".join(f"\\{b:03o}" for b in ch.encode("utf-8")))
    return '"' + "".join(out) + '"'

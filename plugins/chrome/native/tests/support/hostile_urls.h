// File URLs that a careless quoting would let PowerShell or the started
// application read as syntax. Each must reach the application unchanged as
// one argument, with nothing else run. Shared by the command-text, launcher
// and command-line tests and by the link validation fuzz target.
#pragma once

#include <string>
#include <vector>

namespace docbridge::test_support {

inline const std::vector<std::string> hostileFileUrls = {
    "file:///C:/Docs/report.docx",
    "file:///C:/My Docs/a\tb  c.docx",
    "file:///C:/a;calc;.docx",
    "file:///C:/$(calc)/$env:USERNAME/${x}.docx",
    "file:///C:/`calc`/a``.docx",
    "file:///C:/';calc;'.docx",
    "file:///C:/'';calc;''.docx",
    "file:///C:/\"; calc; \".docx",
    "file:///C:/a&b|c(d)e{f}g%h%@i,j<k>l!m^n.docx",
    "file:///C:/--%/-ArgumentList/.docx",
    "file:///C:/a b/it's $(calc) `whoami` & | ; {x} %TEMP% @(1) \"q\".docx",
    // Typographic single quotes, which PowerShell also ends a literal with, alone and in pairs.
    "file:///C:/\xE2\x80\x98;calc;\xE2\x80\x99\xE2\x80\x9A\xE2\x80\x9B.docx",
    "file:///C:/\xE2\x80\x99\xE2\x80\x98'\xE2\x80\x9B.docx",
    "file:///C:/\xE2\x80\x98quoted\xE2\x80\x99 \xE2\x80\x9A\xE2\x80\x9B';calc;'.xlsx",
    // Typographic double quotes, which PowerShell reads as double quotes.
    "file:///C:/\xE2\x80\x9C$(calc)\xE2\x80\x9D\xE2\x80\x9E.docx",
    "file:///C:/\xC3\x9C\x62\x65rsicht/\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82/\xE6\x96\x87\xE4\xBB\xB6.xlsx",
    // Backslash runs before a quote, before a space and at the very end.
    "file:///C:/a\\\"b.docx",
    "file:///C:/a\\\\\"b\\\\\\\".docx",
    "file:///C:/a\\\\ b.docx",
    "file:///C:/back\\\\\"slash\\\\\\J\xC3\xBCrgen \xC3\x85sa.pptx",
    "file:///C:/dir\\",
    "file:///C:/dir\\\\\\",
    "\\\"",
    "\"",
    "''",
    "",
    "file:///C:/line\nbreak\r\n.docx",
};

}  // namespace docbridge::test_support

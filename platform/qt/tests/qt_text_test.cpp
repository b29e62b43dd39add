// Texts from the system to the screen: UTF-8 where valid, otherwise Windows-1252 bytes.
#include <gtest/gtest.h>

#include <string>

#include <QString>

#include "platform/qt/qt_text.h"

namespace {

TEST(QtText, Utf8WhereValidOtherwiseWindows1252) {
  struct Row {
    const char* name;
    std::string bytes;
    QString shown;
  };
  // "a\xE2\x82" lacks the third byte that 0xE2 calls for, so 0xE2 reads as U+00E2 and 0x82 as
  // U+201A. The surrogate row would decode to U+D800, which UTF-8 forbids, so its last byte 0x80
  // comes out as the euro sign.
  const Row rows[] = {
      {"ascii", "2Theta (deg)", QString("2Theta (deg)")},
      {"utf-8 angstrom", "d (\xC3\x85)", QString::fromUtf8("d (\xC3\x85)")},
      {"utf-8 euro", "\xE2\x82\xAC", QString(QChar(0x20AC))},
      {"1252 angstrom", "d (\xC5)", QString("d (") + QChar(0x00C5) + ")"},
      {"1252 micro", "\xB5m", QString(QChar(0x00B5)) + "m"},
      {"1252 euro and quotes", "\x80\x93\x94", QString(QChar(0x20AC)) + QChar(0x201C) + QChar(0x201D)},
      {"1252 undefined byte", "\x81", QString(QChar(0x0081))},
      {"utf-8 cut at the end", "a\xE2\x82", QString("a") + QChar(0x00E2) + QChar(0x201A)},
      {"overlong form", "\xC0\xAF", QString(QChar(0x00C0)) + QChar(0x00AF)},
      {"surrogate", "\xED\xA0\x80", QString(QChar(0x00ED)) + QChar(0x00A0) + QChar(0x20AC)},
      {"empty", "", QString()},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(platform::qt_text(r.bytes), r.shown);
  }
  // Four bytes are accepted up to the last code point: these give U+1F600, while the next row
  // would give U+110000, one too many.
  EXPECT_TRUE(platform::valid_utf8("\xF0\x9F\x98\x80"));
  EXPECT_FALSE(platform::valid_utf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
}

}  // namespace

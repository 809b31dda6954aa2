/*
 * Checks the conversions between the ANSI and OEM single-byte code pages, and to and from UTF-8.
 * It covers known shared characters, that each direction is a one-to-one map over all 256 bytes,
 * and that translating a whole text in place gives the same bytes as translating it byte by byte.
 * It also checks that UTF-8 input is refused when it is malformed or holds a character the code
 * page lacks.
 */
#include "codepage/codepage.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace tv {
namespace {

TEST(CodePage, SharedCharactersMapToTheirCounterparts) {
  struct Case {
    unsigned char ansi, oem;
  } cases[] = {
      {0xE9, 0x82},  // é
      {0xE4, 0x84},  // ä
      {0xFB, 0x96},  // û
      {0xFC, 0x81},  // ü
      {0xF1, 0xA4},  // ñ
      {0xC7, 0x80},  // Ç
      {0xDF, 0xE1},  // ß
      {0xA3, 0x9C},  // £
      {0xB0, 0xF8},  // °
      {0xA0, 0xFF},  // no-break space
      {0x83, 0x9F},  // ƒ
      {'A', 'A'},   {0x01, 0x01},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiToOemChar(c.ansi), c.oem) << int(c.ansi);
    // The reverse lookup is checked on the same pair, so each listed character must map both ways.
    EXPECT_EQ(OemToAnsiChar(c.oem), c.ansi) << int(c.oem);
  }
}

TEST(CodePage, EveryByteRoundTripsBothWays) {
  std::set<unsigned char> images;
  for (int b = 0; b < 256; ++b) {
    unsigned char c = static_cast<unsigned char>(b);
    EXPECT_EQ(OemToAnsiChar(AnsiToOemChar(c)), c);
    EXPECT_EQ(AnsiToOemChar(OemToAnsiChar(c)), c);
    images.insert(AnsiToOemChar(c));
  }
  // 256 distinct images show that no two bytes share one, so AnsiToOemChar is a permutation of the
  // byte values.
  EXPECT_EQ(images.size(), 256u);
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // The string contains every byte, NUL included, so the string functions must not stop at a zero
  // byte.
  EXPECT_EQ(OemToAnsi(AnsiToOem(all)), all);
}

// Texts are translated a word at a time where they hold no byte above 127:
// every length and mix gives what translating byte by byte gives.
TEST(CodePage, TextsTranslateAsTheirBytesDo) {
  // A fixed seed makes every run draw the same texts, so a failure can be repeated.
  std::mt19937 rng(1252);
  for (std::size_t length = 0; length < 200; ++length) {
    std::string text(length, ' ');
    // On average one byte in four is above 127. The rest are 7-bit, so each length mixes both
    // kinds at varying positions.
    for (char& c : text) c = static_cast<char>(rng() % 4 == 0 ? 128 + rng() % 128 : rng() % 128);
    std::string oem = text, ansi = text;
    OemToAnsiInPlace(oem.data(), oem.size());
    AnsiToOemInPlace(ansi.data(), ansi.size());
    for (std::size_t i = 0; i < length; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      ASSERT_EQ(static_cast<unsigned char>(oem[i]), OemToAnsiChar(c)) << length << " " << i;
      ASSERT_EQ(static_cast<unsigned char>(ansi[i]), AnsiToOemChar(c)) << length << " " << i;
    }
  }
}

TEST(CodePage, Utf8Conversions) {
  // 0x80 becomes the euro sign. 0x81 is kept as the two-byte sequence C2 81.
  EXPECT_EQ(Cp1252ToUtf8("caf\xE9 \x80 \x81"), "café € \xC2\x81");
  std::string out;
  ASSERT_TRUE(Utf8ToCp1252("café € “q”", out));
  EXPECT_EQ(out, "caf\xE9 \x80 \x93q\x94");
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    // Every byte must come back unchanged through UTF-8, including 0x81, which gets no printable
    // character.
    ASSERT_TRUE(Utf8ToCp1252(Cp1252ToUtf8(one), out)) << b;
    EXPECT_EQ(out, one);
  }
  // Text is refused when it holds a character the code page lacks, is malformed, is overlong or
  // encodes a surrogate, even after a valid prefix.
  const char* refused[] = {"Привет", "\xE9", "\xC3", "\xC0\x80", "\xED\xA0\x80", "a\xF0\x9F\x98\x80"};
  for (const char* text : refused) EXPECT_FALSE(Utf8ToCp1252(text, out)) << text;
  EXPECT_EQ(Cp866ToUtf8("\x91\xE0\xA5\xA4\xA0"), "Среда");
}

}  // namespace
}  // namespace tv

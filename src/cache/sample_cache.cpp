/*
 * Builds a repeatable sample disk cache from a seed: a fixed small site, then as many generated
 * pages and small images as the options ask for, each with a fetch time, a short name taken from
 * that time, and its contents. The constructor only lays out metadata (URLs, times, names, sizes
 * and padding). Contents, IndexRecords and MakeIndex rebuild the bytes on demand from the seed, so
 * equal options always give equal output. The index is made by the hash library when the options
 * ask for it and it loads; otherwise an imitation lays the same records into pages by hand. Write
 * hands every document and then the index "fat.db" to a caller's writer, and WriteTo sends them
 * into a directory of a DosFileSystem.
 */
#include "cache/sample_cache.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/text.h"

namespace ovelin {

namespace {

// Page size of the index file, for both the bucket pages and the header page.
constexpr std::size_t kPageSize = 4096;
// Pages are filled up to this many bytes when packed, as the hash file's fill
// factor leaves them.
constexpr std::size_t kPackedPageUse = 3000;
constexpr int kSecondsPerDay = 86400;

// A small deterministic generator, so that a seed gives the same cache on
// every platform.
class Random {
 public:
  // The seed is scaled and offset before use, so small neighbouring seeds such as 0 and 1 do not
  // start from nearly equal states.
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
  // Each call moves the state on by a fixed step and scrambles a copy with shift, xor and multiply
  // rounds, so the output depends only on the seed and the number of earlier calls.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A value in [0, bound), taken by remainder; a bound of zero gives 0 instead of dividing by
  // zero.
  std::size_t Below(std::size_t bound) { return bound == 0 ? 0 : Next() % bound; }

 private:
  std::uint64_t state_;
};

// Little-endian, low byte first, and only the low 16 bits are kept: 0x1234 is written as 0x34 then
// 0x12.
void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// Little-endian 32-bit value made of two 16-bit halves, low half first, so 0x11223344 is written
// as 44 33 22 11.
void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Overwrites four bytes that already exist at at, little-endian; used to fill in a length once the
// rest of the record is known.
void Set32(std::string& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A length-prefixed string of the cache record; the length counts a NUL.
void PutString(std::string& out, std::string_view text) {
  // An empty string is a bare zero length with no NUL, so "" takes 4 bytes while "ab" takes 4 + 3.
  if (text.empty()) {
    Put32(out, 0);
    return;
  }
  Put32(out, static_cast<std::uint32_t>(text.size() + 1));
  out += text;
  out += '\0';
}

}  // namespace

// The key of a document's record: the URL with its length fields.
std::string IndexRecordKey(std::string_view url) {
  // The first field is the whole key's length: 4 + 4 + URL + NUL + 4, that is the URL's size plus
  // 13. A 10-character URL gives a 23-byte key that starts with 23, then 11.
  std::string key;
  Put32(key, static_cast<std::uint32_t>(url.size() + 13));
  Put32(key, static_cast<std::uint32_t>(url.size() + 1));
  key += url;
  key += '\0';
  Put32(key, 0);  // no post data
  return key;
}

// Builds the record value field by field, little-endian, then pads it to a multiple of four and
// writes the final size into the first four bytes.
std::string IndexRecordValue(const IndexRecordFields& fields) {
  std::string value;
  Put32(value, 0);  // total size, set below
  Put32(value, fields.version);
  Put32(value, fields.last_modified);
  Put32(value, fields.last_visited);
  Put32(value, fields.expires);
  Put32(value, fields.content_length);
  value += '\0';    // flags
  Put32(value, 0);  // lock date
  // The name is written directly instead of through PutString, so even an empty name takes a
  // length of 1 and a NUL.
  Put32(value, static_cast<std::uint32_t>(fields.name.size() + 1));
  value += fields.name;
  value += '\0';
  Put32(value, 0);       // not from a proxy
  PutString(value, "");  // cipher
  PutString(value, "");  // certificate
  Put32(value, 0);       // method: GET
  PutString(value, "");  // post headers
  PutString(value, fields.mime);
  PutString(value, "");  // content encoding
  PutString(value, "");  // charset
  value += '\0';         // complete
  // The content length appears a second time at the end of the record.
  Put32(value, fields.content_length);
  while (value.size() % 4 != 0) value += '\0';
  // The stored size counts itself and the padding: a record of 93 bytes is padded to 96 and starts
  // with 96.
  Set32(value, 0, static_cast<std::uint32_t>(value.size()));
  return value;
}

namespace {

// ---------------------------------------------------------------------------
// The sample site.

struct SiteFile {
  // Full URL; BulkUrl and CacheFileName both read the text after its last slash.
  const char* url;
  const char* mime;
  // Text documents are returned verbatim by GeneratedContents.
  const char* text;  // nullptr for an image
  // Width and height are read only for images; pages leave them zero.
  int width;
  int height;
  // A following document takes its fetch time from the one before it instead of a slot of its own,
  // so each image is fetched just after the page that shows it.
  bool follows;  // fetched right after the document before it
};

// The position in this table is the document's source, which also feeds its image seed; each image
// is listed right after the first page that uses it.
constexpr SiteFile kSite[] = {
    {"http://www.harbourview.com/index.html", "text/html",
     "<HTML>\r\n<HEAD>\r\n<TITLE>Harbour View Hotel</TITLE>\r\n</HEAD>\r\n"
     "<BODY BACKGROUND=\"images/paper.gif\" TEXT=\"#000000\" LINK=\"#0000C0\">\r\n"
     "<A NAME=\"top\"></A>\r\n"
     "<CENTER><IMG SRC=\"images/logo.gif\" ALT=\"Harbour View\" WIDTH=120 HEIGHT=48></CENTER>\r\n"
     "<H1>Welcome to the Harbour View</H1>\r\n"
     "<P>A small hotel by the old harbour, open all the year round.\r\n<UL>\r\n"
     "<LI><A HREF=\"rooms.html\">Rooms and rates</A>\r\n"
     "<LI><A HREF=\"dining/menu.html\">Dining</A>\r\n"
     "<LI><A HREF=\"gallery/slides.html\">Pictures</A>\r\n"
     "<LI><A HREF=\"/contact.html\">How to reach us</A>\r\n"
     "<LI><A HREF=\"http://www.ferrylines.com/timetable.htm\">Ferry timetable</A>\r\n"
     "<LI><A HREF=\"cgi-bin/weather\">Weather today</A>\r\n"
     "<LI><A HREF=\"notes/readme.txt\">Notes for guests</A>\r\n</UL>\r\n"
     "<P><A HREF=\"#top\">Top</A> | "
     "<A HREF=\"mailto:desk@harbourview.com\">Write to the desk</A>\r\n"
     "<HR><IMG SRC=\"images/dot.gif\"> Last changed 12 May 1996\r\n</BODY>\r\n</HTML>\r\n",
     0, 0, false},
    {"http://www.harbourview.com/images/logo.gif", "image/gif", nullptr, 120, 48, true},
    {"http://www.harbourview.com/images/paper.gif", "image/gif", nullptr, 32, 32, true},
    {"http://www.harbourview.com/images/dot.gif", "image/gif", nullptr, 8, 8, true},
    {"http://www.harbourview.com/rooms.html", "text/html",
     "<html>\r\n<head>\r\n<base href=\"http://www.harbourview.com/\">\r\n"
     "<title>Rooms and Rates</title>\r\n</head>\r\n<body bgcolor=\"#ffffff\">\r\n"
     "<img src=\"images/room1.jpg\" width=64 height=48 alt=\"Double room\">\r\n"
     "<h2>Rooms</h2>\r\n<p>Twelve rooms, most of them with a view of the harbour.\r\n"
     "<table border=1>\r\n<tr><td>Single</td><td>45.00</td></tr>\r\n"
     "<tr><td>Double</td><td>70.00</td></tr>\r\n</table>\r\n"
     "<p><a href=\"index.html\">Back to the front page</a> | "
     "<a href=\"contact.html\">Book a room</a>\r\n</body>\r\n</html>\r\n",
     0, 0, false},
    {"http://www.harbourview.com/images/room1.jpg", "image/jpeg", nullptr, 64, 48, true},
    {"http://www.harbourview.com/dining/menu.html", "text/html",
     "<Html>\r\n<Head><Title>Dining at the Harbour</Title></Head>\r\n"
     "<Body background=\"../images/paper.gif\">\r\n"
     "<Img src=\"pics/plate.jpg\" alt=\"Fish of the day\">\r\n<H2>Menu</H2>\r\n"
     "<P>Fish of the day, with bread from the bakery on the quay.\r\n"
     "<P><A href=\"wine.html\">The wine list</A> | <A href=\"../index.html\">Home</A>\r\n"
     "<P><IMG SRC=\"../images/dot.gif\">\r\n</Body>\r\n</Html>\r\n",
     0, 0, false},
    {"http://www.harbourview.com/dining/pics/plate.jpg", "image/jpeg", nullptr, 48, 32, true},
    {"http://www.harbourview.com/dining/wine.html", "text/html",
     "<html><head><title>The Wine\r\nList of the\r\nHarbour View</title></head>\r\n"
     "<body background=\"../images/paper.gif\">\r\n"
     "<p>House wine by the glass or by the bottle.\r\n"
     "<p><a href=\"menu.html\">Back to the menu</a>\r\n</body></html>\r\n",
     0, 0, false},
    {"http://www.harbourview.com/gallery/slides.html", "text/html",
     "<html>\r\n<body bgcolor=\"#000000\" text=\"#ffffff\">\r\n<h2>Pictures</h2>\r\n"
     "<p><img src=\"pics/harbour.jpg\"> <img src=\"pics/sunset.gif\">\r\n"
     "<p><a href=\"../index.html\">Home</a>\r\n</body>\r\n</html>\r\n",
     0, 0, false},
    {"http://www.harbourview.com/gallery/pics/harbour.jpg", "image/jpeg", nullptr, 96, 64, true},
    {"http://www.harbourview.com/gallery/pics/sunset.gif", "image/gif", nullptr, 64, 40, true},
    {"http://www.harbourview.com/contact.html", "text/html",
     "<HTML><HEAD><TITLE>Contact us</TITLE></HEAD>\r\n<BODY>\r\n"
     "<IMG SRC=\"/images/logo.gif\">\r\n<H2>Write to us</H2>\r\n"
     "<FORM ACTION=\"/cgi-bin/contact\" METHOD=POST>\r\n"
     "Name: <INPUT NAME=\"name\" SIZE=30><BR>\r\n"
     "Message: <TEXTAREA NAME=\"text\" ROWS=4 COLS=40></TEXTAREA><BR>\r\n"
     "<INPUT TYPE=SUBMIT VALUE=\"Send\">\r\n</FORM>\r\n"
     "<P><A HREF=\"index.html\">Home</A>\r\n</BODY></HTML>\r\n",
     0, 0, false},
    {"http://www.harbourview.com/cgi-bin/weather", "text/html",
     "<HTML><HEAD><TITLE>Weather today</TITLE></HEAD><BODY><PRE>\r\n"
     "Wind south-west 4, sunny spells, 17 C\r\n</PRE></BODY></HTML>\r\n",
     0, 0, false},
    {"http://www.harbourview.com/notes/readme.txt", "text/plain",
     "Notes for guests\r\n\r\nBreakfast is served from 7:30 to 10:00 in the harbour room.\r\n"
     "The front door is locked at midnight; ask the desk for a key.\r\n",
     0, 0, false},
    {"http://www.ferrylines.com/timetable.htm", "text/html",
     "<HTML><HEAD><TITLE>FERRY TIMETABLE - SUMMER 1996</TITLE></HEAD>\r\n<BODY>\r\n"
     "<IMG SRC=\"http://www.ferrylines.com/img/ship.gif\">\r\n"
     "<PRE>\r\nHarbour  08:15  12:40  17:05\r\nIsland   09:00  13:25  17:50\r\n</PRE>\r\n"
     "</BODY></HTML>\r\n",
     0, 0, false},
    {"http://www.ferrylines.com/img/ship.gif", "image/gif", nullptr, 40, 24, true},
};
constexpr std::size_t kSiteSize = std::size(kSite);

// Word pool for generated pages; each word is picked with Below over the whole array.
constexpr const char* kWords[] = {
    "harbour", "ship",    "island", "summer",  "ferry",  "village", "market", "bakery",
    "bridge",  "castle",  "garden", "station", "museum", "beach",   "tide",   "lighthouse",
    "quay",    "weather", "sail",   "fishing", "rooms",  "music",   "church", "walk",
    "the",     "a",       "of",     "and",     "by",     "with",    "on",     "near"};

// Bulk documents come in groups of five: four pages and one image.
constexpr std::size_t kGroup = 5;
// Groups are spread over this many host names, so groups 0 and 97 share a host.
constexpr std::size_t kHosts = 97;

std::string BulkUrl(std::size_t bulk) {
  const std::size_t group = bulk / kGroup;
  const std::string host = "http://www.site" + std::to_string(group % kHosts) + ".com/";
  if (bulk % kGroup == kGroup - 1) return host + "img/pic" + std::to_string(group) + ".gif";
  return host + "section" + std::to_string(group % 13) + "/page" + std::to_string(bulk) + ".html";
}

// The generator is seeded from both the cache seed and the bulk number, so the same pair always
// gives the same page and neighbouring pages differ.
std::string BulkPage(std::size_t bulk, std::uint32_t seed) {
  Random random(seed ^ (bulk * 7919));
  auto words = [&](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) text += ' ';
      text += kWords[random.Below(std::size(kWords))];
    }
    return text;
  };
  std::string page = "<html>\r\n<head>\r\n";
  // Titles vary with bulk % 7: 0 gives three upper-case words, 3 gives no title at all, and every
  // other value gives two to five lower-case words.
  switch (bulk % 7) {
    case 0:
      page += "<TITLE>" + UpperCase(words(3)).str() + "</TITLE>\r\n";
      break;
    case 3:
      break;  // no title
    default:
      page += "<title>" + words(2 + random.Below(4)) + "</title>\r\n";
  }
  page += "</head>\r\n<body>\r\n<h2>" + words(3) + "</h2>\r\n";
  // One to four paragraphs of 20 to 79 words each.
  const std::size_t paragraphs = 1 + random.Below(4);
  for (std::size_t p = 0; p < paragraphs; ++p) {
    page += "<p>" + words(20 + random.Below(60)) + "\r\n";
  }
  // From ".../sectionN/pageB.html" this relative link resolves to the group's own image URL made
  // by BulkUrl.
  page += "<p><img src=\"../img/pic" + std::to_string(bulk / kGroup) + ".gif\">\r\n";
  // The next link points at bulk + 1, which can be an image slot or a page past the end of the
  // cache.
  page += "<p><a href=\"page" + std::to_string(bulk + 1) + ".html\">Next</a> | ";
  page += "<a href=\"/index.html\">Home</a>\r\n</body>\r\n</html>\r\n";
  return page;
}

// Digits of the base-32 names, 0 to 9 then A to V.
constexpr char kBase32[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";

// Whether the record bytes between a name and its URL keep the two lookups
// on the right entry: no other name start and no URL scheme among them.
bool EntryScansCleanly(const std::string& entry, std::size_t name_end, std::size_t url_at) {
  // Looks for an "M" followed by "0" with both letters before url_at.
  for (std::size_t i = name_end; i + 1 < url_at; ++i) {
    if (entry[i] == 'M' && entry[i + 1] == '0') return false;
  }
  // Looks for "ht" with a colon four bytes on, the shape of "http:".
  for (std::size_t i = name_end; i < url_at; ++i) {
    if (entry[i] == 'h' && entry[i + 1] == 't' && i + 4 < entry.size() && entry[i + 4] == ':') {
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Images.

class BitWriter {
 public:
  // The flag picks the bit order, the padding bit and whether a 0xFF byte is escaped.
  explicit BitWriter(bool jpeg) : jpeg_(jpeg) {}
  // Takes the count low bits of bits: for JPEG the top one goes first, for GIF bit 0 goes first.
  // Put(0b110, 3) feeds JPEG 1, 1, 0 and GIF 0, 1, 1.
  void Put(std::uint32_t bits, int count) {
    for (int i = count - 1; i >= 0; --i) PutBit((bits >> (jpeg_ ? i : count - 1 - i)) & 1);
  }
  // Fills the last partial byte with ones for JPEG or zeros for GIF, and adds nothing when it is
  // already full. The bytes are moved out, so the writer is not reused afterwards.
  std::string Finish() {
    while (filled_ != 0) PutBit(jpeg_ ? 1 : 0);
    return std::move(bytes_);
  }

 private:
  void PutBit(std::uint32_t bit) {
    // JPEG packs from the top bit down, GIF from the bottom bit up.
    if (jpeg_) {
      current_ = static_cast<std::uint8_t>(current_ | (bit << (7 - filled_)));
    } else {
      current_ = static_cast<std::uint8_t>(current_ | (bit << filled_));
    }
    if (++filled_ == 8) {
      bytes_ += static_cast<char>(current_);
      // In JPEG entropy data a 0xFF byte is followed by a zero byte, so a decoder does not take it
      // for a marker.
      if (jpeg_ && current_ == 0xFF) bytes_ += '\0';
      current_ = 0;
      filled_ = 0;
    }
  }

  bool jpeg_;
  std::string bytes_;
  // Bits of the byte being filled, with filled_ counting them from 0 to 7.
  std::uint8_t current_ = 0;
  int filled_ = 0;
};

}  // namespace

// Writes one frame covering the whole canvas, a four-colour global table of random RGB bytes, and
// LZW data with a minimum code size of two, built from diagonal colour bands.
std::string MakeGif(int width, int height, std::uint32_t seed) {
  Random random(seed);
  std::string gif = "GIF89a";
  Put16(gif, static_cast<std::uint32_t>(width));
  Put16(gif, static_cast<std::uint32_t>(height));
  // Top bit: a global colour table follows; low bits 1: it holds 2^(1+1) = 4 colours.
  gif += '\x81';  // a global table of four colours
  // Background colour index and pixel aspect ratio, both zero.
  gif += '\0';
  gif += '\0';
  for (int i = 0; i < 12; ++i) gif += static_cast<char>(random.Below(256));
  // Image separator, then the frame's left, top, width and height.
  gif += ',';
  Put16(gif, 0);
  Put16(gif, 0);
  Put16(gif, static_cast<std::uint32_t>(width));
  Put16(gif, static_cast<std::uint32_t>(height));
  // No local colour table and no interlace.
  gif += '\0';
  gif += '\x02';  // minimum code size: two bits per pixel

  // Codes stay three bits wide: a clear code after every two pixels keeps
  // the decoder's table from growing.
  constexpr std::uint32_t kClear = 4;
  constexpr std::uint32_t kEnd = 5;
  BitWriter bits(false);
  // Band width of 2 to 7 pixels.
  const std::size_t stripe = 2 + random.Below(6);
  std::size_t written = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (written % 2 == 0) bits.Put(kClear, 3);
      // The colour index runs in diagonal bands: with a stripe of 3, pixel x = 7, y = 4 gives (2 +
      // 1) % 4 = 3.
      bits.Put(static_cast<std::uint32_t>((x / stripe + y / stripe) % 4), 3);
      ++written;
    }
  }
  bits.Put(kEnd, 3);
  const std::string data = bits.Finish();
  // Data goes out in sub-blocks of at most 255 bytes, each after its length byte: 600 bytes become
  // 255, 255 and 90.
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    gif += static_cast<char>(n);
    gif.append(data, at, n);
  }
  // A zero-length block ends the image data, and ';' ends the file.
  gif += '\0';
  gif += ';';
  return gif;
}

// Writes a one-component, 8-bit baseline JPEG where every 8x8 block is flat, so each block carries
// only its DC difference and an end of block.
std::string MakeJpeg(int width, int height, std::uint32_t seed) {
  Random random(seed);
  // The length is given explicitly because the fixed header bytes contain NULs.
  std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
  jpeg += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
  jpeg += std::string("\xFF\xC0\x00\x0B\x08", 5);
  // Height before width, two bytes each, high byte first.
  for (int dimension : {height, width}) {  // big-endian, unlike the rest of this file
    jpeg += static_cast<char>(dimension >> 8);
    jpeg += static_cast<char>(dimension & 0xFF);
  }
  jpeg += std::string("\x01\x01\x11\x00", 4);
  // The usual luminance DC table, and an AC table that holds only the end
  // of block: every 8x8 block is flat.
  constexpr std::array<std::uint8_t, 16> kDcCounts = {0, 1, 5, 1, 1, 1, 1, 1,
                                                      1, 0, 0, 0, 0, 0, 0, 0};
  jpeg += std::string("\xFF\xC4\x00\x1F\x00", 5);
  for (std::uint8_t count : kDcCounts) jpeg += static_cast<char>(count);
  // Symbols 0 to 11 are the DC size categories; their count matches the 12 codes that kDcCounts
  // sums to.
  for (int symbol = 0; symbol < 12; ++symbol) jpeg += static_cast<char>(symbol);
  // An AC table with a single code of length one, for symbol 0 (end of block), so that code is the
  // single 0 bit written after each block.
  jpeg += std::string("\xFF\xC4\x00\x14\x10\x01", 6) + std::string(15, '\0') + '\0';
  jpeg += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);

  // Canonical Huffman codes: consecutive within a length, with a shift left on each step to a
  // longer length. Symbol 0 gets 00, symbols 1 to 5 get 010 to 110, and symbol 6 gets 1110.
  std::array<std::uint32_t, 12> codes{};
  std::array<int, 12> lengths{};
  std::uint32_t code = 0;
  int symbol = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int i = 0; i < kDcCounts[length - 1]; ++i) {
      codes[symbol] = code++;
      lengths[symbol++] = length;
    }
    code <<= 1;
  }

  BitWriter bits(true);
  // Partial blocks count as whole ones: 120 by 48 gives 15 by 6 blocks.
  const int blocks_across = (width + 7) / 8;
  const int blocks_down = (height + 7) / 8;
  const int phase = static_cast<int>(random.Below(256));
  int previous = 0;
  for (int by = 0; by < blocks_down; ++by) {
    for (int bx = 0; bx < blocks_across; ++bx) {
      // Grey level ramps across each row and rises by 16 per block row, shifted by a random phase
      // and wrapped at 256.
      const int level = (phase + bx * 255 / std::max(1, blocks_across) + by * 16) % 256;
      // With a quantiser of 1, a flat block of level L has DC coefficient 8 * (L - 128), from
      // -1024 to 1016.
      const int dc = (level - 128) * 8;
      // DC is coded as the difference from the previous block, which starts at zero.
      const int diff = dc - previous;
      previous = dc;
      int category = 0;
      // The category is the bit length of |diff|: -5 gives 3. The largest difference, 2040, gives
      // 11, the last symbol in the table.
      for (int magnitude = diff < 0 ? -diff : diff; magnitude != 0; magnitude >>= 1) ++category;
      bits.Put(codes[category], lengths[category]);
      if (category > 0) {
        // Negative differences are written as diff + 2^category - 1: -5 in category 3 becomes 2,
        // written 010.
        const int value = diff >= 0 ? diff : diff + (1 << category) - 1;
        bits.Put(static_cast<std::uint32_t>(value), category);
      }
      bits.Put(0, 1);  // end of block
    }
  }
  jpeg += bits.Finish();
  // End-of-image marker.
  jpeg += std::string("\xFF\xD9", 2);
  return jpeg;
}

// Whole days from DaysFromCivil times 86400, plus the time of day; the seconds field itself has no
// range check.
std::int64_t SecondsSince1970(const DosDateTime& time) {
  return DaysFromCivil(time.year, time.month, time.day) * kSecondsPerDay + time.hour * 3600 +
         time.minute * 60 + time.second;
}

// Splits off the time of day with a floor, so -1 second gives day -1 at 23:59:59. The day number
// is then moved to count from a 1 March, which makes the leap day the last day of the year, and
// split into 400-year eras of 146097 days.
DosDateTime FromSecondsSince1970(std::int64_t seconds) {
  std::int64_t days = seconds / kSecondsPerDay;
  std::int64_t rest = seconds % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto day_of_era = static_cast<int>(days - era * 146097);
  const int year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int mp = (5 * day_of_year + 2) / 153;
  DosDateTime time;
  time.day = day_of_year - (153 * mp + 2) / 5 + 1;
  // mp counts months from March: 0 is March and 10 is January.
  time.month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the next civil year, since the year counted here started on 1
  // March.
  time.year = static_cast<int>(year_of_era + era * 400) + (time.month <= 2 ? 1 : 0);
  time.hour = static_cast<int>(rest / 3600);
  time.minute = static_cast<int>(rest / 60 % 60);
  time.second = static_cast<int>(rest % 60);
  return time;
}

// Names are "M" plus seven base-32 digits of the fetch second, lowest digit last, so second 33
// gives "M0000011". Bits beyond the seven digits are dropped.
std::string CacheFileName(std::int64_t fetch_second, std::string_view url) {
  std::string name(8, 'M');
  auto value = static_cast<std::uint64_t>(fetch_second);
  for (int digit = 7; digit >= 1; --digit) {
    name[digit] = kBase32[value % 32];
    value /= 32;
  }
  const std::size_t slash = url.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? url : url.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  // No extension when the last path segment has no dot, or when 19 or more characters follow the
  // dot.
  if (dot == std::string_view::npos || last.size() - dot >= 20) return name;
  std::string extension;
  // Up to three letters or digits after the dot, upper-cased, stopping at the first other
  // character: "page7.html" gives ".HTM", and "weather" gives none.
  for (std::size_t i = dot + 1; i < last.size() && extension.size() < 3; ++i) {
    const char c = last[i];
    const bool letter_or_digit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter_or_digit) break;
    extension += AsciiUpper(c);
  }
  return extension.empty() ? name : name + "." + extension;
}

// Fixed settings text, with CRLF line ends, that points at the second settings file below.
std::string SampleWinIni() {
  return "[windows]\r\nload=\r\nrun=\r\n\r\n[intl]\r\niCountry=1\r\n\r\n"
         "[netscape]\r\nini=C:\\NETSCAPE\\NETSCAPE.INI\r\n";
}

// Fixed settings text that names the first site page as the home page and gives the cache
// directory and both cache sizes.
std::string SampleNetscapeIni() {
  return "[Main]\r\nHome Page=http://www.harbourview.com/index.html\r\n\r\n"
         "[Cache]\r\nCache Dir=C:\\NETSCAPE\\CACHE\r\nDisk Cache Size=5000\r\n"
         "Memory Cache Size=600\r\n";
}

// ---------------------------------------------------------------------------

SampleCache::SampleCache(SampleCacheOptions options) : options_(options) {
  // There are never fewer documents than site files, whatever the options ask for.
  const std::size_t total = std::max(options_.documents, kSiteSize);
  documents_.reserve(total);
  for (std::size_t i = 0; i < kSiteSize; ++i) {
    AddDocument(kSite[i].url, kSite[i].mime, i, kSite[i].follows);
  }
  // Bulk documents come after the site, with sources continuing from kSiteSize; every fifth one is
  // an image that follows its page.
  for (std::size_t bulk = 0; kSiteSize + bulk < total; ++bulk) {
    const bool image = bulk % kGroup == kGroup - 1;
    AddDocument(BulkUrl(bulk), image ? "image/gif" : "text/html", kSiteSize + bulk, image);
  }

  // The fetches spread evenly over the days; a document that follows
  // another comes a few seconds after it, and no two share a second, so
  // that no two names are alike.
  std::size_t slots = 0;
  // Only documents that do not follow get a slot of their own.
  for (bool follows : follows_) slots += follows ? 0 : 1;
  // A zero or negative day count is treated as one day.
  const std::int64_t span = static_cast<std::int64_t>(std::max(1, options_.days)) * kSecondsPerDay;
  // With one day and 9 slots the gap is 86400 / 10 = 8640 seconds, and never less than 1.
  const std::int64_t gap = std::max<std::int64_t>(1, span / static_cast<std::int64_t>(slots + 1));
  Random random(options_.seed);
  std::int64_t second = SecondsSince1970(options_.first_fetch);
  std::int64_t slot_start = second;
  for (std::size_t i = 0; i < documents_.size(); ++i) {
    SampleDocument& document = documents_[i];
    // A follower comes 1 to 3 seconds after the previous fetch; a leader falls in the first half
    // of its own slot.
    std::int64_t at = follows_[i] ? second + 1 + static_cast<std::int64_t>(random.Below(3))
                                  : slot_start + static_cast<std::int64_t>(random.Below(
                                                     static_cast<std::size_t>(gap / 2 + 1)));
    if (!follows_[i]) slot_start += gap;
    // From the second document on, every time is at least one second after the last, so times
    // strictly increase even when a leader's random pick would land before a chain of followers.
    at = std::max(at, i == 0 ? at : second + 1);
    // A name with "M0" inside it would stop the index scans early.
    while (CacheFileName(at, document.url).find("M0", 1) != std::string::npos) ++at;
    second = at;
    document.time = FromSecondsSince1970(at);
    document.name = CacheFileName(at, document.url);
    // Size of the unpadded contents; pad is counted separately everywhere.
    document.size = GeneratedContents(document).size();
    // The record's own numbers (the length fields) must not read as a name
    // or a URL scheme; a blank more in the file changes them.
    for (;;) {
      // The same order, value then key, that the imitation index stores.
      const std::string entry = IndexValue(document) + IndexKey(document);
      const std::size_t name_end = entry.find(document.name) + document.name.size();
      if (EntryScansCleanly(entry, name_end, entry.rfind(document.url))) break;
      // Each blank adds one to the content length fields, which changes the record bytes that are
      // checked again.
      ++document.pad;
    }
  }
}

// documents_ and follows_ are parallel and share one index.
void SampleCache::AddDocument(std::string url, std::string mime, std::size_t source, bool follows) {
  SampleDocument document;
  document.url = std::move(url);
  document.mime = std::move(mime);
  document.source = source;
  documents_.push_back(std::move(document));
  follows_.push_back(follows);
}

std::string SampleCache::GeneratedContents(const SampleDocument& document) const {
  // Images get the cache seed plus their source, so no two images share a seed.
  const std::uint32_t seed = options_.seed + static_cast<std::uint32_t>(document.source);
  if (document.source < kSiteSize) {
    const SiteFile& file = kSite[document.source];
    if (file.text != nullptr) return file.text;
    if (document.mime == "image/jpeg") return MakeJpeg(file.width, file.height, seed);
    return MakeGif(file.width, file.height, seed);
  }
  const std::size_t bulk = document.source - kSiteSize;
  // On this branch bulk % 5 is always 4, so bulk images are 32 by 16.
  if (bulk % kGroup == kGroup - 1) return MakeGif(16 + bulk % 5 * 4, 16, seed);
  // BulkPage mixes the bulk number into the cache seed itself.
  return BulkPage(bulk, options_.seed);
}

std::string SampleCache::Contents(std::size_t index) const {
  const SampleDocument& document = documents_[index];
  // The padding blanks go after the contents, matching the length stored in the index.
  return GeneratedContents(document) + std::string(document.pad, ' ');
}

DosDateTime SampleCache::IndexTime() const {
  // Times strictly increase, so the last document has the latest time; an empty cache falls back
  // to the first fetch time.
  return documents_.empty() ? options_.first_fetch : documents_.back().time;
}

std::string SampleCache::IndexValue(const SampleDocument& document) const {
  // Seconds are cut to 32 bits, and the modification time is set 30 days before the fetch.
  const auto fetched = static_cast<std::uint32_t>(SecondsSince1970(document.time));
  const auto length = static_cast<std::uint32_t>(document.size + document.pad);
  return IndexRecordValue({.url = document.url,
                           .name = document.name,
                           .mime = document.mime,
                           .content_length = length,
                           .last_modified = fetched - 86400 * 30,
                           .last_visited = fetched});
}

std::string SampleCache::IndexKey(const SampleDocument& document) {
  return IndexRecordKey(document.url);
}

// One name record, one record per document, then the total of the padded sizes and the document
// count; the total wraps at 32 bits.
std::vector<HashRecord> SampleCache::IndexRecords() const {
  std::vector<HashRecord> records;
  records.reserve(documents_.size() + 3);
  records.push_back(
      {"INT_ExternalCacheNameString", std::string("Netscape Internal Disk Cache") + '\0'});
  std::uint32_t total = 0;
  for (const SampleDocument& document : documents_) {
    records.push_back({IndexKey(document), IndexValue(document)});
    total += static_cast<std::uint32_t>(document.size + document.pad);
  }
  std::string size_value;
  Put32(size_value, total);
  records.push_back({"INT_DiskCacheSize", size_value});
  std::string number_value;
  Put32(number_value, static_cast<std::uint32_t>(documents_.size()));
  records.push_back({"INT_DiskCacheNumber", number_value});
  return records;
}

SampleIndexFormat SampleCache::index_format() const {
  // The hash file is made only when it was asked for and the library loads; in every other case
  // the imitation is used.
  return options_.hash_file && HashFileLibraryAvailable() ? SampleIndexFormat::kHashFile
                                                          : SampleIndexFormat::kImitation;
}

Status SampleCache::MakeIndex(std::string* bytes) const {
  if (index_format() == SampleIndexFormat::kImitation) {
    *bytes = ImitationIndexBytes();
    return Status::Ok();
  }
  const std::vector<HashRecord> records = IndexRecords();
  HashFileLayout layout;
  // Pages from index_size, rounded up: 20000 bytes give 5 pages and 3 buckets, and 40 records then
  // give a fill factor of 14 and 42 expected records. With two pages or fewer the layout keeps its
  // defaults.
  const std::size_t pages = (options_.index_size + kPageSize - 1) / kPageSize;
  if (pages > 2) {
    // The header and the overflow bitmap take a page each; the rest are
    // buckets. The table is sized for them from the start, with enough keys
    // allowed per bucket that their number alone never makes it grow.
    const std::size_t buckets = pages - 2;
    layout.fill_factor = static_cast<unsigned>(records.size() / buckets + 1);
    layout.expected_records = static_cast<unsigned>(buckets * layout.fill_factor);
  }
  return MakeHashFile(records, layout, bytes);
}

std::string SampleCache::IndexBytes() const {
  std::string bytes;
  // An empty string stands for failure, and the status is lost.
  if (!MakeIndex(&bytes).ok()) bytes.clear();
  return bytes;
}

std::string SampleCache::ImitationIndexBytes() const {
  // The records, in the scattered order of the hash buckets.
  std::vector<std::string> entries;
  entries.reserve(documents_.size() + 3);
  // Each stored item is the value followed by the key.
  for (const HashRecord& record : IndexRecords()) entries.push_back(record.value + record.key);
  // A seed of its own, so the shuffle does not repeat the document generators' draws.
  Random random(options_.seed ^ 0x5A5A5A5Au);
  // Fisher-Yates shuffle: each slot, from the end, swaps with a random slot at or before it.
  for (std::size_t i = entries.size(); i > 1; --i) {
    std::swap(entries[i - 1], entries[random.Below(i)]);
  }

  // Each page: the number of items and their offsets at the front, the
  // records packed from the end downwards, with some stray bytes between.
  struct Page {
    std::vector<std::size_t> records;
    // Room left at the front of each page for its offset table.
    std::size_t used = 16;
  };
  std::vector<Page> pages(1);
  // With several requested pages, record r goes to at least page r * (pages - 1) / count, so 40
  // records over 5 pages give 10 per page. With one page or none, records are packed up to
  // kPackedPageUse instead.
  const std::size_t thin_pages = (options_.index_size + kPageSize - 1) / kPageSize;
  for (std::size_t r = 0; r < entries.size(); ++r) {
    // Record bytes, its two 16-bit offsets, and room for up to 23 stray bytes.
    const std::size_t need = entries[r].size() + 4 + 24;
    std::size_t target = pages.size() - 1;
    if (thin_pages > 1) target = std::max(target, r * (thin_pages - 1) / entries.size());
    while (pages.size() <= target) pages.emplace_back();
    Page* page = &pages.back();
    const std::size_t limit = thin_pages > 1 ? kPageSize : kPackedPageUse;
    // A record larger than the limit still goes on an empty page instead of opening another.
    if (page->used + need > limit && !page->records.empty()) {
      pages.emplace_back();
      page = &pages.back();
    }
    page->records.push_back(r);
    page->used += need;
  }
  while (pages.size() + 1 < thin_pages) pages.emplace_back();

  // Empty pages were added above so that the header plus the bucket pages reach the requested
  // count.
  std::string index;
  index.reserve((pages.size() + 1) * kPageSize);
  // The header page of the hash file.
  for (std::uint32_t field : {0x061561u, 2u, 1234u, 4096u, 12u, 256u, 256u, 8u, 0u, 0u,
                              static_cast<std::uint32_t>(pages.size() - 1), 0u, 0u, 65u,
                              static_cast<std::uint32_t>(entries.size()), 1u, 0u}) {
    Put32(index, field);
  }
  // The header is padded with zeros to a full page.
  index.resize(kPageSize, '\0');
  for (const Page& page : pages) {
    std::string bytes(kPageSize, '\0');
    std::size_t top = kPageSize;
    std::string head;
    // The leading count is twice the number of records, since each record has a start offset and
    // an end offset.
    Put16(head, static_cast<std::uint32_t>(page.records.size() * 2));
    for (std::size_t r : page.records) {
      const std::string& entry = entries[r];
      const std::size_t stray = random.Below(24);
      // Random stray bytes sit above each record, which is then copied in just below them, working
      // down from the page end.
      top -= stray;
      for (std::size_t i = 0; i < stray; ++i) bytes[top + i] = static_cast<char>(random.Below(256));
      top -= entry.size();
      std::memcpy(bytes.data() + top, entry.data(), entry.size());
      Put16(head, static_cast<std::uint32_t>(top));
      Put16(head, static_cast<std::uint32_t>(top + entry.size()));
    }
    // The last offset marks the lowest used byte, the start of free space.
    Put16(head, static_cast<std::uint32_t>(top));
    // The offset table is cut short where it would reach the record bytes.
    std::memcpy(bytes.data(), head.data(), std::min(head.size(), top));
    index += bytes;
  }
  return index;
}

// Documents are written in order, then the index, which is built only after every document was
// written; the first failure stops everything and is returned.
Status SampleCache::Write(const Writer& write) const {
  for (std::size_t i = 0; i < documents_.size(); ++i) {
    Status status = write(documents_[i].name, Contents(i), documents_[i].time);
    if (!status.ok()) return status;
  }
  std::string index;
  const Status made = MakeIndex(&index);
  if (!made.ok()) return made;
  return write("fat.db", index, IndexTime());
}

Status SampleCache::WriteTo(DosFileSystem& fs, std::string_view dir) const {
  // Files go to dir plus a backslash plus the name; this writer ignores the timestamp.
  return Write([&](std::string_view name, std::string_view bytes, const DosDateTime&) {
    std::unique_ptr<FileHandle> file;
    Status status = fs.CreateTruncate(std::string(dir) + "\\" + std::string(name), &file);
    if (!status.ok()) return status;
    std::size_t written = 0;
    status = file->Write(bytes.data(), bytes.size(), &written);
    // A short write is reported as a full disk.
    if (status.ok() && written < bytes.size()) {
      status = Status::Error(Status::Code::kNoSpace, "Disk full");
    }
    const Status closed = file->Close();
    // The file is closed even after a failed write, and a write error outranks a close error.
    return status.ok() ? closed : status;
  });
}

}  // namespace ovelin

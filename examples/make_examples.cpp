// examples/make_examples.cpp: writes the example data set into the current
// directory: STOC.DAT, the stock of a small hardware shop (62-byte records, the
// layout stocdup checks), and NOM.DAT, its nomenclature of articles and suppliers
// (106-byte records, the layout nomdup checks), each with its structure file.
// Records are encoded with kova's own codecs, so they are what a Pascal program
// writing these records would store.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "datafile/descriptor.h"

namespace {

using datafile::FieldSpec;

// One record built field by field in structure order.
class RecordBuilder {
 public:
  // Adds up the field sizes and fills the record with zeros, so a byte that no encoder writes
  // stays 0. The sizes come to 62 for stoc_fields and 106 for nom_fields.
  RecordBuilder(const std::vector<FieldSpec>& fields) : fields_(fields) {
    for (const FieldSpec& field : fields) length_ += field.size;
    bytes_.assign(length_, 0);
  }
  // Encodes into the next field. A value that does not fit clears ok_, but the offset still moves
  // on, so the later fields keep their places and the chain of calls can run to its end; the
  // caller learns of it from ok().
  RecordBuilder& number(double value) {
    const FieldSpec& field = next();
    if (!datafile::encode_number(field.type, value, at())) {
      // The name is printed by its length and needs no terminating zero; the precision argument of
      // %.*s must be an int, hence the cast.
      std::fprintf(stderr, "make_examples: %g does not fit field %.*s\n", value,
                   static_cast<int>(field.name.size()), field.name.data());
      ok_ = false;
    }
    offset_ += field.size;
    return *this;
  }
  // Unlike number(), this never clears ok_. A text field's size includes its length byte: NAME,
  // with size 21, has room for 20 characters, which "Wall paint white 15l" fills exactly.
  RecordBuilder& text(const std::string& value) {
    const FieldSpec& field = next();
    datafile::encode_text(field.type, static_cast<uint8_t>(field.size), value, at());
    offset_ += field.size;
    return *this;
  }
  // Copies by range and not as a C string, since a record may hold zero bytes anywhere.
  std::string done() const { return std::string(bytes_.begin(), bytes_.end()); }
  // True once every number was encoded and every field of the structure was given a value, so a
  // chain of calls that is one short is caught too.
  bool ok() const { return ok_ && field_ == static_cast<int>(fields_.size()); }

 private:
  // The index is not checked: a call beyond the last field would read past the vector before ok()
  // could tell, so callers must make at most one call per field.
  const FieldSpec& next() { return fields_[field_++]; }
  uint8_t* at() { return bytes_.data() + offset_; }

  // A reference and not a copy, so the structure must outlive the builder; both callers pass a
  // namespace-level vector.
  const std::vector<FieldSpec>& fields_;
  std::vector<uint8_t> bytes_;
  // offset_ counts bytes and field_ counts fields: after CLASS, CODE and NAME of stoc_fields they
  // stand at 24 and 3.
  int length_ = 0, offset_ = 0, field_ = 0;
  bool ok_ = true;
};

// {===== STOC: what is on the shelves, per store

const std::vector<FieldSpec> stoc_fields = {
    {"CLASS", 'C', 1},  {"CODE", 'W', 2},   {"NAME", 'S', 21}, {"STORE", 'W', 2},
    {"UNIT", 'S', 5},   {"QTY", 'L', 4},    {"PRICE", 'R', 6}, {"MINQTY", 'I', 2},
    {"VAT", 'B', 1},    {"SUPPLIER", 'S', 18},
};

// One row of the stock table. The members follow the order of stoc_fields, and make_stoc() passes
// them on in that order.
struct StockItem {
  char class_letter;
  int code;
  const char* name;
  // Stored at bytes 24 and 25, the number that stocdup calls gest. It must not be 0, or stocdup
  // stops at the record and keeps it out of the comparison.
  int store;
  const char* unit;
  int qty;
  double price;
  int min_qty;
  int vat;
  const char* supplier;
};

// A: electrical, B: plumbing, C: tools, D: paints, E: fasteners.
const StockItem stock[] = {
    {'A', 101, "Cable 3x1.5 mm", 1, "m", 850, 3.45, 200, 19, "Electro Nord"},
    {'A', 102, "Cable 3x2.5 mm", 1, "m", 420, 5.2, 150, 19, "Electro Nord"},
    {'A', 110, "Socket, double", 1, "pcs", 64, 18.9, 20, 19, "Volta Trade"},
    {'A', 111, "Switch, single", 1, "pcs", 75, 12.5, 20, 19, "Volta Trade"},
    {'A', 115, "LED bulb E27 9W", 2, "pcs", 230, 7.99, 50, 19, "Lumina SRL"},
    {'A', 116, "LED tube 120 cm", 2, "pcs", 38, 24.5, 10, 19, "Lumina SRL"},
    {'A', 120, "Fuse 16 A", 1, "pcs", 12, 9.75, 25, 19, "Volta Trade"},
    {'A', 125, "Extension cord 5 m", 2, "pcs", 17, 39.9, 5, 19, "Electro Nord"},
    {'B', 201, "PVC pipe 32 mm", 1, "m", 310, 4.1, 100, 19, "Hidro Plus"},
    {'B', 202, "PVC pipe 50 mm", 1, "m", 180, 6.6, 60, 19, "Hidro Plus"},
    {'B', 210, "Elbow 32 mm 90", 1, "pcs", 140, 1.85, 40, 19, "Hidro Plus"},
    {'B', 215, "Ball valve 1/2\"", 3, "pcs", 46, 22.4, 15, 19, "Aqua Tech"},
    {'B', 216, "Ball valve 3/4\"", 3, "pcs", 8, 29.9, 15, 19, "Aqua Tech"},
    {'B', 220, "Mixer tap, kitchen", 3, "pcs", 6, 189.0, 3, 19, "Aqua Tech"},
    {'B', 225, "Teflon tape", 1, "pcs", 95, 2.5, 30, 19, "Hidro Plus"},
    {'B', 230, "Silicone, white", 2, "pcs", 52, 14.75, 20, 19, "Chem Bond"},
    {'C', 301, "Hammer 500 g", 2, "pcs", 21, 34.5, 5, 19, "Unelte Pro"},
    {'C', 302, "Screwdriver set", 2, "box", 14, 59.9, 5, 19, "Unelte Pro"},
    {'C', 305, "Pliers 180 mm", 2, "pcs", 9, 27.3, 5, 19, "Unelte Pro"},
    {'C', 310, "Drill bit set", 2, "box", 11, 45.0, 4, 19, "Metal Cut"},
    {'C', 311, "Cordless drill 18V", 3, "pcs", 4, 449.0, 2, 19, "Metal Cut"},
    {'C', 315, "Tape measure 5 m", 2, "pcs", 33, 16.8, 10, 19, "Unelte Pro"},
    {'C', 320, "Spirit level 60 cm", 2, "pcs", 7, 38.4, 3, 19, "Unelte Pro"},
    {'C', 325, "Utility knife", 2, "pcs", 48, 9.9, 15, 19, "Metal Cut"},
    {'D', 401, "Wall paint white 15l", 3, "pcs", 26, 129.0, 10, 19, "Color Max"},
    {'D', 402, "Wall paint white 5l", 3, "pcs", 40, 52.5, 10, 19, "Color Max"},
    {'D', 405, "Enamel red 0.75l", 3, "pcs", 18, 31.2, 6, 19, "Color Max"},
    {'D', 406, "Enamel black 0.75l", 3, "pcs", 2, 31.2, 6, 19, "Color Max"},
    {'D', 410, "Primer 5l", 3, "pcs", 15, 64.0, 5, 19, "Chem Bond"},
    {'D', 415, "Paint roller 25 cm", 2, "pcs", 37, 19.5, 10, 19, "Color Max"},
    {'D', 416, "Brush 50 mm", 2, "pcs", 60, 6.4, 20, 19, "Color Max"},
    {'D', 420, "Thinner 1l", 3, "l", 22, 17.0, 10, 19, "Chem Bond"},
    {'E', 501, "Screws 4x40", 1, "box", 85, 11.2, 20, 19, "Fix Total"},
    {'E', 502, "Screws 5x60", 1, "box", 47, 14.6, 20, 19, "Fix Total"},
    {'E', 505, "Wall plugs 8 mm", 1, "box", 120, 8.3, 30, 19, "Fix Total"},
    {'E', 510, "Nails 70 mm", 1, "kg", 34, 9.5, 10, 19, "Fix Total"},
    {'E', 515, "Bolts M8x50", 1, "box", 5, 23.7, 10, 19, "Metal Cut"},
    {'E', 520, "Washers M8", 1, "box", 29, 4.9, 10, 19, "Metal Cut"},
    {'E', 525, "Anchor bolt M10", 1, "pcs", 160, 3.2, 50, 19, "Fix Total"},
    {'E', 530, "Cable ties 200 mm", 2, "box", 0, 12.0, 10, 19, "Electro Nord"},
};

// {===== NOM: the articles the shop may order, with their suppliers

const std::vector<FieldSpec> nom_fields = {
    {"CLASS", 'C', 1},     {"CODE", 'W', 2},      {"ARTICLE", 'S', 41},  {"UNIT", 'S', 5},
    {"SUPPLIER", 'S', 31}, {"PHONE", 'S', 15},    {"LEADDAYS", 'B', 1},  {"MINORDER", 'L', 4},
    {"LISTPRICE", 'R', 6},
};

// The counterpart of StockItem for nom_fields, written out by make_nom().
struct Article {
  char class_letter;
  int code;
  const char* article;
  const char* unit;
  const char* supplier;
  // Kept as text: a number would lose the leading zero and the hyphens.
  const char* phone;
  int lead_days;
  int min_order;
  double list_price;
};

// Each pair of letter and code occurs once and no code is 0, so nomdup finds nothing to report in
// these rows; a new row must keep to both rules for that to hold.
const Article articles[] = {
    {'A', 101, "Copper cable 3x1.5 mm2, 100 m roll", "m", "Electro Nord SRL", "0264-410-221", 3, 100, 2.9},
    {'A', 102, "Copper cable 3x2.5 mm2, 100 m roll", "m", "Electro Nord SRL", "0264-410-221", 3, 100, 4.4},
    {'A', 110, "Double socket with earth, white", "pcs", "Volta Trade", "0745-118-902", 5, 10, 14.1},
    {'A', 115, "LED bulb E27 9W warm white", "pcs", "Lumina SRL", "021-330-4512", 7, 50, 5.6},
    {'B', 201, "PVC drain pipe 32 mm, 2 m bar", "m", "Hidro Plus", "0256-290-117", 4, 50, 3.05},
    {'B', 215, "Brass ball valve 1/2 inch", "pcs", "Aqua Tech", "0232-255-871", 10, 12, 16.9},
    {'B', 220, "Single lever kitchen mixer tap", "pcs", "Aqua Tech", "0232-255-871", 14, 2, 142.0},
    {'C', 301, "Claw hammer 500 g, fibreglass handle", "pcs", "Unelte Pro", "0268-471-330", 6, 6, 24.8},
    {'C', 311, "Cordless drill 18V, 2 batteries", "pcs", "Metal Cut", "0722-604-515", 12, 1, 355.0},
    {'D', 401, "Interior wall paint, white, 15 l", "pcs", "Color Max", "0259-437-008", 2, 4, 98.5},
    {'D', 405, "Alkyd enamel, red, 0.75 l", "pcs", "Color Max", "0259-437-008", 2, 6, 22.9},
    {'E', 501, "Chipboard screws 4x40, box of 200", "box", "Fix Total", "0365-802-144", 3, 10, 7.75},
    {'E', 525, "Steel anchor bolt M10x100", "pcs", "Fix Total", "0365-802-144", 3, 25, 2.1},
};

// Replaces the file's whole content. Binary mode keeps a record byte of value 10 from being
// expanded to two bytes on platforms that translate line ends.
bool write_file(const char* name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the test comes after it; that one test covers a
  // failed open, write or flush.
  out.close();
  if (!out) std::fprintf(stderr, "make_examples: cannot write %s\n", name);
  return static_cast<bool>(out);
}

// Encodes all records in memory before a file is opened, so a value that does not fit leaves the
// files on disk as they were. The 40 rows give 40 x 62 = 2480 bytes.
bool make_stoc() {
  std::string data;
  for (const StockItem& item : stock) {
    // A new builder for each record, since its offset and field index only move forward.
    RecordBuilder r(stoc_fields);
    // The calls must follow stoc_fields one by one, because the builder pairs values with fields
    // by position alone. The class letter is passed as a text of one character.
    r.text(std::string(1, item.class_letter)).number(item.code).text(item.name).number(item.store);
    r.text(item.unit).number(item.qty).number(item.price).number(item.min_qty).number(item.vat);
    r.text(item.supplier);
    if (!r.ok()) return false;
    data += r.done();
  }
  // The structure file goes first; if it cannot be written, the data file is not touched.
  return write_file("STOC.str", datafile::structure_file_bytes(stoc_fields)) && write_file("STOC.DAT", data);
}

// Works as make_stoc() does, with nine values per record in the order of nom_fields; 13 rows give
// 13 x 106 = 1378 bytes.
bool make_nom() {
  std::string data;
  for (const Article& a : articles) {
    RecordBuilder r(nom_fields);
    r.text(std::string(1, a.class_letter)).number(a.code).text(a.article).text(a.unit);
    r.text(a.supplier).text(a.phone).number(a.lead_days).number(a.min_order).number(a.list_price);
    if (!r.ok()) return false;
    data += r.done();
  }
  return write_file("NOM.str", datafile::structure_file_bytes(nom_fields)) && write_file("NOM.DAT", data);
}

}  // namespace

int main() {
  // Stops at the first failure: without the STOC files the NOM files are not tried, and files
  // already written stay.
  if (!make_stoc() || !make_nom()) return 1;
  // The record counts follow the arrays, but 62 and 106 are plain text here and must be changed by
  // hand along with the field sizes.
  std::printf("STOC.DAT: %zu records of 62 bytes; NOM.DAT: %zu records of 106 bytes\n",
              sizeof stock / sizeof stock[0], sizeof articles / sizeof articles[0]);
  return 0;
}

// datafile/alltypes_pascal.h: the Pascal program that writes alltypes.dat and
// alltypes.str, one field of every type letter, 27 bytes a record (CODE B, LETTER
// C, DELTA I, COUNT W, TOTAL L, PRICE R, NAME S 11) and seven records that reach
// the ends of every range. The data-core tests read it back field by field; the
// data-command tests list it. The writer prints each PRICE's bits as it stored them.
#pragma once

namespace alltypes {

// The record both sides use: one field of every type letter, 27 bytes.
inline const char* const pascal_types = R"(
uses real48utils;
type
  Rec = packed record
    code: byte; letter: char; delta: integer; count: word; total: longint;
    price: real48; name: string[10];
  end;
  Desc = packed record
    name: string[15]; typ: string[1]; size: byte; offset: byte; extra: word;
  end;
var
  f: file of Rec; g: file of Desc; x: Rec; d: Desc;
  q: double; bits: int64 absolute q;
  k, off: integer;
)";

inline const char* const pascal_writer = R"(
procedure field(n: string; t: char; size: integer);
begin
  fillchar(d, sizeof(d), 0);
  d.name := n; d.typ := t; d.size := size; d.offset := off; d.extra := $BEEF;
  write(g, d); off := off + size;
end;
procedure put(b: byte; c: char; i: integer; w: word; l: longint; r: double; s: string);
begin
  fillchar(x, sizeof(x), 0);
  x.code := b; x.letter := c; x.delta := i; x.count := w; x.total := l;
  { fpc 3.2.2's Double2Real turns 0 into 2.0: a zero real is six zero bytes. }
  if r <> 0 then x.price := Double2Real(r);
  x.name := s;
  write(f, x);
  q := x.price; writeln(bits);
end;
begin
  assign(g, 'alltypes.str'); rewrite(g); off := 0;
  field('CODE', 'B', 1); field('LETTER', 'C', 1); field('DELTA', 'I', 2);
  field('COUNT', 'W', 2); field('TOTAL', 'L', 4); field('PRICE', 'R', 6);
  field('NAME', 'S', 11);
  close(g);
  assign(f, 'alltypes.dat'); rewrite(f);
  put(0, 'A', -32768, 65535, -2147483647 - 1, 0, '');
  put(255, 'z', 32767, 0, 2147483647, 1, 'ABC');
  put(7, chr(130), -1, 1, -1, -2.5, 'HELLO WORL');
  put(1, ' ', -12345, 40000, -123456789, 3.14, chr(130) + 't' + chr(233));
  put(2, '#', 0, 12345, 0, 1e10, ' lead');
  put(3, 'q', 100, 2, 5, -0.001, 'x');
  put(4, 'r', -100, 3, 6, 123456.789, 'yz');
  close(f);
end.
)";

}  // namespace alltypes

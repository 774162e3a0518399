// datafile/value_check.cpp: which stored values their type cannot hold.
#include "datafile/value_check.h"

#include "datafile/numbers.h"

namespace datafile {

ValueFault value_fault(char type, uint8_t size, const uint8_t* bytes) {
  switch (type) {
    case 'S':
      return size >= 1 && bytes[0] > size - 1 ? ValueFault::length_past_size : ValueFault::none;
    case 'R': {
      // The sign is byte 5's top bit; the fraction its other 39 bits.
      bool has_fraction = (bytes[1] | bytes[2] | bytes[3] | bytes[4] | (bytes[5] & 0x7F)) != 0;
      return bytes[0] == 0 && has_fraction ? ValueFault::real_without_exponent : ValueFault::none;
    }
    case 'C':
      return bytes[0] < 32 || bytes[0] == 127 ? ValueFault::control_character : ValueFault::none;
    default:
      return is_finite_real(type, bytes) ? ValueFault::none : ValueFault::not_finite;
  }
}

}  // namespace datafile

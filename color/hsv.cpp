// Colour image to hue, saturation and value and back, with table lookups in place of divisions.
#include "color/padded_rows.h"
#include "stylizeTamro/color.h"

// 255 * 4096 / i rounded to the nearest integer (no entry falls on a half); entry 0 is 0, so a grey
// pixel gets hue 0 and a black one saturation 0.
// clang-format off
const uint32_t HSV_DIV_Table[256] = {
          0, 1044480,  522240,  348160,  261120,  208896,  174080,  149211,
     130560,  116053,  104448,   94953,   87040,   80345,   74606,   69632,
      65280,   61440,   58027,   54973,   52224,   49737,   47476,   45412,
      43520,   41779,   40172,   38684,   37303,   36017,   34816,   33693,
      32640,   31651,   30720,   29842,   29013,   28229,   27486,   26782,
      26112,   25475,   24869,   24290,   23738,   23211,   22706,   22223,
      21760,   21316,   20890,   20480,   20086,   19707,   19342,   18991,
      18651,   18324,   18008,   17703,   17408,   17123,   16846,   16579,
      16320,   16069,   15825,   15589,   15360,   15137,   14921,   14711,
      14507,   14308,   14115,   13926,   13743,   13565,   13391,   13221,
      13056,   12895,   12738,   12584,   12434,   12288,   12145,   12006,
      11869,   11736,   11605,   11478,   11353,   11231,   11111,   10995,
      10880,   10768,   10658,   10550,   10445,   10341,   10240,   10141,
      10043,    9947,    9854,    9761,    9671,    9582,    9495,    9410,
       9326,    9243,    9162,    9082,    9004,    8927,    8852,    8777,
       8704,    8632,    8561,    8492,    8423,    8356,    8290,    8224,
       8160,    8097,    8034,    7973,    7913,    7853,    7795,    7737,
       7680,    7624,    7569,    7514,    7461,    7408,    7355,    7304,
       7253,    7203,    7154,    7105,    7057,    7010,    6963,    6917,
       6872,    6827,    6782,    6739,    6695,    6653,    6611,    6569,
       6528,    6487,    6447,    6408,    6369,    6330,    6292,    6254,
       6217,    6180,    6144,    6108,    6073,    6037,    6003,    5968,
       5935,    5901,    5868,    5835,    5803,    5771,    5739,    5708,
       5677,    5646,    5615,    5585,    5556,    5526,    5497,    5468,
       5440,    5412,    5384,    5356,    5329,    5302,    5275,    5249,
       5222,    5196,    5171,    5145,    5120,    5095,    5070,    5046,
       5022,    4998,    4974,    4950,    4927,    4904,    4881,    4858,
       4836,    4813,    4791,    4769,    4748,    4726,    4705,    4684,
       4663,    4642,    4622,    4601,    4581,    4561,    4541,    4522,
       4502,    4483,    4464,    4445,    4426,    4407,    4389,    4370,
       4352,    4334,    4316,    4298,    4281,    4263,    4246,    4229,
       4212,    4195,    4178,    4161,    4145,    4128,    4112,    4096,
};
// clang-format on

// Candidate of CS_HSV2RGB written to bytes 2, 1, 0 in each 60-degree sector. Candidates: 0 = value,
// 1 = minimum, 2 = falling edge, 3 = rising edge.
const int32_t HSV_SECTOR_Table[6][3] = {
    {1, 3, 0}, {1, 0, 2}, {3, 0, 1}, {0, 2, 1}, {0, 1, 3}, {2, 1, 0},
};

namespace {

// Hue in 2-degree units with byte 0 as red. A tie between bytes goes to the lower byte position.
void color_to_hsv(const uint8_t* in, uint8_t* out) {
  const int32_t c0 = in[0], c1 = in[1], c2 = in[2];
  const int32_t value = c0 > c1 ? (c0 > c2 ? c0 : c2) : (c1 > c2 ? c1 : c2);
  const int32_t minimum = c0 < c1 ? (c0 < c2 ? c0 : c2) : (c1 < c2 ? c1 : c2);
  const int32_t delta = value - minimum;
  // Raw hue in units of delta / 60 degrees: -delta ... 5 * delta.
  const int32_t raw_hue = value == c0   ? c1 - c2
                          : value == c1 ? c2 - c0 + 2 * delta
                                        : c0 - c1 + 4 * delta;
  // |raw_hue| * table * 15 <= 5 * 255 * 4096 * 15: fits 32 bits. The rounding lets a hue just
  // below 0 come out as 180 rather than 0; callers index their hue tables with 0 ... 180.
  const int32_t scaled = raw_hue * static_cast<int32_t>(HSV_DIV_Table[delta]) * 15;
  const int32_t hue = ((scaled + 262144) >> 19) + (raw_hue < 0 ? 180 : 0);
  out[0] = static_cast<uint8_t>(hue);
  out[1] = static_cast<uint8_t>((delta * static_cast<int32_t>(HSV_DIV_Table[value])) >> 12);
  out[2] = static_cast<uint8_t>(value);
}

// Candidate in units of 1/15300 back to a byte; at most 255 * 15300, which gives 254.
inline uint8_t candidate_to_byte(int32_t p) {
  return static_cast<uint8_t>((((p + 128) >> 8) * 17476 + 524288) >> 20);
}

void hsv_to_color(const uint8_t* in, uint8_t* out) {
  const int32_t hue = in[0], saturation = in[1], value = in[2];
  if (saturation == 0) {
    out[0] = out[1] = out[2] = static_cast<uint8_t>(value);
    return;
  }
  // Degrees; one wrap maps 180 to 0 and keeps 181 ... 255 within 2 ... 150.
  int32_t degrees = 2 * hue;
  if (degrees >= 360) degrees -= 360;
  const int32_t sector = ((degrees + 1) * 273) >> 14;  // degrees / 60 for 0 ... 359
  const int32_t within = degrees - 60 * sector;        // 0 ... 59
  // 15300 = 255 * 60; none of the candidates is negative.
  const int32_t candidates[4] = {
      value * 15300,
      value * (15300 - 60 * saturation),
      value * (15300 - within * saturation),
      value * (15300 - (60 - within) * saturation),
  };
  const int32_t* roles = HSV_SECTOR_Table[sector];
  out[2] = candidate_to_byte(candidates[roles[0]]);
  out[1] = candidate_to_byte(candidates[roles[1]]);
  out[0] = candidate_to_byte(candidates[roles[2]]);
}

}  // namespace

int32_t CS_RGB2HSV(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t height) {
  sty::color::convert_padded_rows(src, dst, width, height, color_to_hsv);
  return 1;
}

int32_t CS_HSV2RGB(const uint8_t* src, uint8_t* dst, int32_t width, uint32_t height) {
  sty::color::convert_padded_rows(src, dst, width, height, hsv_to_color);
  return 1;
}

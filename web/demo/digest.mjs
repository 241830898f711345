// 64-bit FNV-1a of a byte array as 16 hex digits, the digest the native tests print
// (tests/support/test_support.cpp), in 32-bit halves so that it runs at camera rate.
const OFFSET_HIGH = 0xcbf29ce4;
const OFFSET_LOW = 0x84222325;
const TWO_32 = 4294967296;

export function digest(bytes) {
  let high = OFFSET_HIGH;
  let low = OFFSET_LOW;
  for (let i = 0; i < bytes.length; ++i) {
    low = (low ^ bytes[i]) >>> 0;
    // times 0x100000001b3 = 2^40 + 0x1b3, modulo 2^64
    const product = low * 0x1b3;  // below 2^41: exact
    const productLow = product >>> 0;
    high = (Math.imul(high, 0x1b3) + (product - productLow) / TWO_32 + (low << 8)) >>> 0;
    low = productLow;
  }
  return high.toString(16).padStart(8, '0') + low.toString(16).padStart(8, '0');
}

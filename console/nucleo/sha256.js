// SHA-256 fed piece by piece: WebCrypto only digests a whole buffer at once, and a transfer of
// hundreds of megabytes must never sit in memory as one buffer to be checked.
const K = Int32Array.of(
  0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
  0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
  0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
  0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
  0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
  0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
  0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
  0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
);
const INICIAL = [0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19];

export class Sha256 {
  constructor() {
    this.h = Int32Array.from(INICIAL);
    this.w = new Int32Array(64);
    this.resto = new Uint8Array(64); // bytes of an unfinished block
    this.nResto = 0;
    this.total = 0; // bytes fed so far
    this.pronto = null;
  }

  // Feeds bytes (Uint8Array); returns this.
  atualizar(bytes) {
    if (this.pronto) throw new Error('SHA-256 já concluído');
    this.total += bytes.length;
    let i = 0;
    if (this.nResto > 0) {
      const n = Math.min(64 - this.nResto, bytes.length);
      this.resto.set(bytes.subarray(0, n), this.nResto);
      this.nResto += n;
      i = n;
      if (this.nResto < 64) return this;
      this.#blocos(this.resto, 0, 64);
      this.nResto = 0;
    }
    const inteiros = (bytes.length - i) & ~63;
    this.#blocos(bytes, i, i + inteiros);
    i += inteiros;
    if (i < bytes.length) {
      this.resto.set(bytes.subarray(i), 0);
      this.nResto = bytes.length - i;
    }
    return this;
  }

  // The digest as 64 lower-case hexadecimal digits; no more bytes may be fed afterwards.
  hex() {
    if (this.pronto) return this.pronto;
    const bits = this.total * 8;
    const fim = new Uint8Array(this.nResto < 56 ? 64 : 128);
    fim.set(this.resto.subarray(0, this.nResto));
    fim[this.nResto] = 0x80;
    const v = new DataView(fim.buffer);
    v.setUint32(fim.length - 8, Math.floor(bits / 0x100000000));
    v.setUint32(fim.length - 4, bits >>> 0);
    this.#blocos(fim, 0, fim.length);
    this.pronto = Array.from(this.h, (x) => (x >>> 0).toString(16).padStart(8, '0')).join('');
    return this.pronto;
  }

  // Compresses the whole 64-byte blocks of b[inicio, fim).
  #blocos(b, inicio, fim) {
    const w = this.w;
    const h = this.h;
    let h0 = h[0], h1 = h[1], h2 = h[2], h3 = h[3], h4 = h[4], h5 = h[5], h6 = h[6], h7 = h[7];
    for (let p = inicio; p < fim; p += 64) {
      for (let t = 0; t < 16; t++) {
        const j = p + t * 4;
        w[t] = (b[j] << 24) | (b[j + 1] << 16) | (b[j + 2] << 8) | b[j + 3];
      }
      for (let t = 16; t < 64; t++) {
        const x = w[t - 15];
        const y = w[t - 2];
        const s0 = ((x >>> 7) | (x << 25)) ^ ((x >>> 18) | (x << 14)) ^ (x >>> 3);
        const s1 = ((y >>> 17) | (y << 15)) ^ ((y >>> 19) | (y << 13)) ^ (y >>> 10);
        w[t] = (w[t - 16] + s0 + w[t - 7] + s1) | 0;
      }
      let a = h0, bb = h1, c = h2, d = h3, e = h4, f = h5, g = h6, hh = h7;
      for (let t = 0; t < 64; t++) {
        const S1 = ((e >>> 6) | (e << 26)) ^ ((e >>> 11) | (e << 21)) ^ ((e >>> 25) | (e << 7));
        const ch = (e & f) ^ (~e & g);
        const t1 = (hh + S1 + ch + K[t] + w[t]) | 0;
        const S0 = ((a >>> 2) | (a << 30)) ^ ((a >>> 13) | (a << 19)) ^ ((a >>> 22) | (a << 10));
        const maj = (a & bb) ^ (a & c) ^ (bb & c);
        const t2 = (S0 + maj) | 0;
        hh = g;
        g = f;
        f = e;
        e = (d + t1) | 0;
        d = c;
        c = bb;
        bb = a;
        a = (t1 + t2) | 0;
      }
      h0 = (h0 + a) | 0; h1 = (h1 + bb) | 0; h2 = (h2 + c) | 0; h3 = (h3 + d) | 0;
      h4 = (h4 + e) | 0; h5 = (h5 + f) | 0; h6 = (h6 + g) | 0; h7 = (h7 + hh) | 0;
    }
    h[0] = h0; h[1] = h1; h[2] = h2; h[3] = h3; h[4] = h4; h[5] = h5; h[6] = h6; h[7] = h7;
  }
}

// Where the computer's picture sits on the page, whether a JPEG canvas or the video element shows it:
// its size in the frame, and the screen point under the pointer. Both elements keep the picture's
// proportions inside their box (object-fit: contain), so one computation serves both.

// CSS size of a picture of largura × altura scaled to fit larguraMax × alturaMax, whole pixels.
export function tamanhoNaMoldura(largura, altura, larguraMax, alturaMax) {
  const escala = Math.min(larguraMax / largura, alturaMax / altura);
  return { largura: Math.floor(largura * escala), altura: Math.floor(altura * escala) };
}

// The part of the element's box (a DOMRect: left, top, width, height) that a picture of
// largura × altura covers: centred, as large as its proportions allow. A picture of unknown size
// covers the whole box.
export function areaDaImagem(caixa, largura, altura) {
  if (!(largura > 0 && altura > 0 && caixa.width > 0 && caixa.height > 0)) return caixa;
  const escala = Math.min(caixa.width / largura, caixa.height / altura);
  const w = largura * escala;
  const h = altura * escala;
  return { left: caixa.left + (caixa.width - w) / 2, top: caixa.top + (caixa.height - h) / 2, width: w, height: h };
}

// The pointer at (clientX, clientY) as fractions of the picture, 0 to 1 from its left and top
// edges; a pointer outside it (a drag that left the element, the letterbox) is held to the edge.
export function posicaoNaImagem(clientX, clientY, caixa, largura, altura) {
  const a = areaDaImagem(caixa, largura, altura);
  const limitar = (v) => Math.min(1, Math.max(0, v));
  return { x: limitar((clientX - a.left) / a.width), y: limitar((clientY - a.top) / a.height) };
}

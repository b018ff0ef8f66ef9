// Paths of the computer as its replies write them: "C:\Pasta\x" on Windows, "/pasta/x" elsewhere.
// The empty path stands for the drive list.

function windows(caminho) {
  return /^[A-Za-z]:/.test(caminho) || caminho.includes('\\');
}

function separador(caminho) {
  return windows(caminho) ? '\\' : '/';
}

// nome (one element, or a relative path in the computer's own form) inside pasta.
export function juntarCaminho(pasta, nome) {
  const s = separador(pasta);
  return pasta.endsWith(s) ? pasta + nome : pasta + s + nome;
}

// The folder that holds caminho; a root gives the drive list ("").
export function pastaAcima(caminho) {
  const s = separador(caminho);
  const limpo = caminho.length > 1 && caminho.endsWith(s) ? caminho.slice(0, -1) : caminho;
  if (limpo === '/' || /^[A-Za-z]:\\?$/.test(limpo) || limpo === '') return '';
  const i = limpo.lastIndexOf(s);
  if (i < 0) return '';
  const acima = limpo.slice(0, i);
  if (s === '/') return acima || '/';
  return /^[A-Za-z]:$/.test(acima) ? acima + '\\' : acima;
}

// The last element of caminho.
export function ultimoNome(caminho) {
  const s = separador(caminho);
  const partes = caminho.split(s).filter(Boolean);
  return partes.length ? partes[partes.length - 1] : caminho;
}

// A byte count for people: "1,5 MB".
export function tamanhoLegivel(bytes) {
  const unidades = ['bytes', 'KB', 'MB', 'GB', 'TB'];
  let v = bytes;
  let u = 0;
  while (v >= 1024 && u < unidades.length - 1) {
    v /= 1024;
    u++;
  }
  return `${v.toLocaleString('pt-BR', { maximumFractionDigits: u ? 1 : 0 })} ${unidades[u]}`;
}

// What several panels share: a definition list filled from pairs, and controls that only work
// during a session.

export function preencher(dl, pares) {
  dl.replaceChildren();
  for (const [k, v] of pares) {
    const dt = document.createElement('dt');
    dt.textContent = k;
    const dd = document.createElement('dd');
    dd.textContent = v;
    dl.append(dt, dd);
  }
}

export function habilitarNaSessao(c, elementos) {
  const definir = (ligado) => {
    for (const e of elementos) e.disabled = !ligado;
  };
  c.addEventListener('inicio', () => definir(true));
  c.addEventListener('fim', () => definir(false));
  definir(false);
}

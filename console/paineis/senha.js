// Changing the access password ("setpw"); only the reply to this panel's own request counts.
import { habilitarNaSessao } from './comum.js';

export function montar(c) {
  const $ = (id) => document.getElementById(id);
  const resultado = $('resultado-senha');
  let pedido = 0;
  const mostrar = (texto, classe = '') => {
    resultado.textContent = texto;
    resultado.className = classe;
  };

  habilitarNaSessao(c, [$('trocar-senha')]);
  $('form-senha').addEventListener('submit', (ev) => {
    ev.preventDefault();
    mostrar('aguardando…');
    pedido = c.pedir('setpw', { cur: $('senha-atual').value, nova: $('senha-nova').value });
  });
  c.addEventListener('controle', (e) => {
    const m = e.detail;
    if (!pedido || m.r !== pedido) return;
    if (m.t === 'sp' && m.ok) {
      mostrar('senha alterada', 'ok');
      $('senha-atual').value = '';
      $('senha-nova').value = '';
    } else if (m.t === 'er') {
      mostrar(m.e, 'erro');
    }
  });
  c.addEventListener('fim', () => {
    pedido = 0;
    mostrar('');
  });
}

// Session actions: the user's attention.
import { habilitarNaSessao } from './comum.js';

export function montar(c) {
  const chamar = document.getElementById('chamar');
  habilitarNaSessao(c, [chamar]);
  chamar.addEventListener('click', () => c.enviar({ t: 'callc' }));
  c.addEventListener('controle', (e) => {
    if (e.detail.t === 'ack') c.registrar('o usuário viu o aviso');
  });
}

// Session actions: the user's attention, JPEG or video mode; the video stream.
import { habilitarNaSessao } from './comum.js';

export function montar(c) {
  const $ = (id) => document.getElementById(id);
  const tela = $('tela');

  habilitarNaSessao(c, ['chamar', 'modo-jpeg', 'modo-video'].map($));
  $('chamar').addEventListener('click', () => c.enviar({ t: 'callc' }));
  $('modo-jpeg').addEventListener('click', () => c.enviar({ t: 'mode', a: 'jpeg' }));
  $('modo-video').addEventListener('click', () => c.enviar({ t: 'mode', a: 'video' }));

  c.addEventListener('controle', (e) => {
    if (e.detail.t === 'ack') c.registrar('o usuário viu o aviso');
  });
  c.addEventListener('trilha', (e) => {
    tela.srcObject = e.detail;
    tela.hidden = false;
  });
  c.addEventListener('fim', () => {
    tela.srcObject = null;
    tela.hidden = true;
  });
}

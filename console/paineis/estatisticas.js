// The link and load figures ("st", every 2 s), for the life of the session.
import { preencher } from './comum.js';

export function montar(c) {
  const dl = document.getElementById('st');
  const idade = document.getElementById('st-idade');
  c.addEventListener('controle', (e) => {
    const m = e.detail;
    if (m.t !== 'st') return;
    preencher(dl, [
      ['CPU', m.cpu + ' %'], ['memória', m.mem + ' %'], ['quadros/s', String(m.fps)], ['kbit/s', String(m.kbps)],
      ['nível', `${m.tier} (qualidade ${m.q}, largura ${m.w})`], ['vídeo', `${m.vfps} q/s, ${m.vk} kbit/s`],
      ['atraso', m.vrtt + ' ms'], ['perda', m.vperda + ' %'], ['idade do relatório', m.vrr < 0 ? '—' : m.vrr + ' ms'],
    ]);
    idade.textContent = 'às ' + new Date().toLocaleTimeString('pt-BR');
  });
  c.addEventListener('fim', () => {
    preencher(dl, [['—', 'aguardando']]);
    idade.textContent = '';
  });
}

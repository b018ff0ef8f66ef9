// The computer's description ("info"), for the life of the session.
import { preencher } from './comum.js';

export function montar(c) {
  const dl = document.getElementById('info');
  c.addEventListener('controle', (e) => {
    const m = e.detail;
    if (m.t !== 'info') return;
    const telas = (m.mons || []).map((t) => `#${t.i} ${t.w}×${t.h} em (${t.x}, ${t.y})`).join('\n');
    preencher(dl, [
      ['sistema', m.os], ['versão', m.ver], ['nome', m.host], ['telas', telas || '—'],
      ['tela escolhida', m.cur < 0 ? 'todas' : String(m.cur)], ['entrada bloqueada', m.blk ? 'sim' : 'não'],
      ['vídeo', m.video ? 'sim' : 'não'], ['política de arquivos', m.pol ? 'restrita' : 'livre'],
    ]);
  });
  c.addEventListener('fim', () => preencher(dl, [['—', 'sem sessão']]));
}

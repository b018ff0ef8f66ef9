// The system panel's process table order, outside the browser.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { ordenar } from '../../console/paineis/sistema.js';

const processos = [
  { pid: 30, n: 'zsh', cpu: 0.5, mem: 4, ok: true },
  { pid: 4, n: 'Xorg', cpu: 120.25, mem: 80, ok: true },
  { pid: 1200, n: 'ávila', cpu: 0.5, mem: 12, ok: false },
  { pid: 7, n: 'app10', cpu: 3, mem: 4, ok: true },
  { pid: 8, n: 'app9', cpu: 0, mem: 0, ok: true },
];

test('ordena números pelo valor, nomes como se leem e falso antes de verdadeiro; empates na ordem recebida', () => {
  const casos = [
    ['pid', true, [4, 7, 8, 30, 1200]],
    ['pid', false, [1200, 30, 8, 7, 4]],
    ['n', true, [8, 7, 1200, 4, 30]],
    ['cpu', true, [8, 30, 1200, 7, 4]],
    ['cpu', false, [4, 7, 30, 1200, 8]],
    ['mem', true, [8, 30, 7, 1200, 4]],
    ['ok', true, [1200, 30, 4, 7, 8]],
  ];
  for (const [coluna, crescente, pids] of casos) {
    assert.deepEqual(ordenar(processos, coluna, crescente).map((p) => p.pid), pids, `${coluna} ${crescente}`);
  }
  assert.equal(processos[0].pid, 30, 'a lista recebida fica como veio');
});

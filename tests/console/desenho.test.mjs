// The technician's strokes: points normalised over the picture, and the "dr" requests that carry
// them, limited in size and in pace.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  fracaoNaImagem, INTERVALO_MS, MAX_PONTOS_PEDIDO, MAX_PONTOS_TRACO, MAX_TRACOS, pontoNormalizado, Tracos,
} from '../../console/nucleo/desenho.js';

test('o ponto normalizado: 0 e 1 são o primeiro e o último pixel; fora do quadro, a borda', () => {
  // Fractions of the picture (as posicaoNaImagem gives them) of a 1281×801 picture, so that
  // pixel n is n/1280 and n/800.
  const casos = [
    [[0.5 / 1281, 0.5 / 801], [0, 0]], // centre of the first pixel
    [[0, 0], [0, 0]], // its outer corner
    [[1, 1], [1, 1]], // the last pixel's outer corner
    [[1280.5 / 1281, 800.5 / 801], [1, 1]], // centre of the last pixel
    [[640.5 / 1281, 400.5 / 801], [0.5, 0.5]],
    [[320.5 / 1281, 600.5 / 801], [0.25, 0.75]],
  ];
  for (const [[fx, fy], esperado] of casos) assert.deepEqual(pontoNormalizado(fx, fy, 1281, 801), esperado, `${fx}, ${fy}`);
  // A picture one pixel wide or high.
  assert.deepEqual(pontoNormalizado(0.7, 0.2, 1, 1), [0, 0]);
  for (const [fx, fy] of [[-0.5, 0.5], [1.5, 0.5], [0.5, -3], [0.5, 9]]) {
    const [x, y] = pontoNormalizado(fx, fy, 1920, 1080);
    assert.ok(x >= 0 && x <= 1 && y >= 0 && y <= 1, `${fx}, ${fy} -> ${x}, ${y}`);
  }
});

test('do ponto normalizado de volta ao centro do pixel, para a camada da página', () => {
  for (const n of [2, 720, 1280, 1920]) {
    for (const pixel of [0, 1, Math.floor(n / 3), n - 1]) {
      const f = (pixel + 0.5) / n;
      const [x] = pontoNormalizado(f, f, n, n);
      assert.ok(Math.abs(fracaoNaImagem(x, n) - f) < 1e-5, `pixel ${pixel} de ${n}`);
    }
  }
});

const p = (k) => [k / 10000, k / 10000];

test('um clique é um traço de um ponto, enviado na hora; os traços de uma sessão contam de 1 em diante', () => {
  const t = new Tracos();
  assert.deepEqual(t.comecar(p(1), 0), [{ t: 'dr', a: 'p', i: 1, pts: [p(1)] }]);
  // Releasing on the same point adds nothing.
  assert.deepEqual(t.terminar(p(1), 10), []);
  assert.deepEqual(t.comecar(p(2), 1000), [{ t: 'dr', a: 'p', i: 2, pts: [p(2)] }]);
  assert.deepEqual(t.terminar(null, 1010), []);
  // Clearing keeps counting; a new session starts again at 1.
  t.limpar();
  assert.equal(t.comecar(p(3), 2000)[0].i, 3);
  t.reiniciar();
  assert.equal(t.comecar(p(4), 3000)[0].i, 1);
  assert.deepEqual(t.linhas, [{ id: 1, pts: [p(4)] }]);
});

test('arrastando: no máximo uma rodada de pedidos a cada intervalo; o resto vai ao soltar', () => {
  const t = new Tracos();
  const enviados = [];
  const pedidos = (lista) => enviados.push(...lista.map((m) => m.pts));
  pedidos(t.comecar(p(0), 0));
  // A point every 5 ms for 120 ms: requests at 0 (the first point), 50 and 100 only.
  for (let ms = 5; ms <= 120; ms += 5) pedidos(t.mover(p(ms), ms));
  assert.deepEqual(enviados, [[p(0)], [5, 10, 15, 20, 25, 30, 35, 40, 45, 50].map(p), [55, 60, 65, 70, 75, 80, 85, 90, 95, 100].map(p)]);
  assert.equal(t.esperaMs(120), INTERVALO_MS - 20);
  pedidos(t.descarregar(150));
  assert.equal(t.esperaMs(150), null);
  pedidos(t.terminar(p(200), 160));
  assert.deepEqual(enviados.slice(3), [[105, 110, 115, 120].map(p), [p(200)]]);
  // Repeated positions are one point.
  const u = new Tracos();
  u.comecar(p(1), 0);
  for (const ms of [60, 120]) u.mover(p(1), ms);
  assert.deepEqual(u.terminar(p(1), 200), []);
  assert.deepEqual(u.linhas[0].pts, [p(1)]);
});

test('pedidos de no máximo 400 pontos; um traço longo continua num novo a partir do seu último ponto', () => {
  const casos = [
    // points moved before release -> sizes of the requests sent at release (the first point went alone)
    [MAX_PONTOS_PEDIDO, [MAX_PONTOS_PEDIDO]],
    [MAX_PONTOS_PEDIDO + 1, [MAX_PONTOS_PEDIDO, 1]],
    [3 * MAX_PONTOS_PEDIDO + 7, [MAX_PONTOS_PEDIDO, MAX_PONTOS_PEDIDO, MAX_PONTOS_PEDIDO, 7]],
  ];
  for (const [n, tamanhos] of casos) {
    const t = new Tracos();
    t.comecar(p(0), 0);
    for (let k = 1; k <= n; k++) assert.deepEqual(t.mover(p(k), 1), [], `${n}: ponto ${k}`);
    const enviados = t.terminar(null, 2);
    assert.deepEqual(enviados.map((m) => m.pts.length), tamanhos, `${n} pontos`);
    assert.deepEqual(enviados.flatMap((m) => m.pts), Array.from({ length: n }, (_, k) => p(k + 1)));
    assert.ok(enviados.every((m) => m.i === 1));
  }

  const t = new Tracos();
  const enviados = [...t.comecar(p(0), 0)];
  for (let k = 1; k < MAX_PONTOS_TRACO + 10; k++) enviados.push(...t.mover(p(k), k * INTERVALO_MS));
  enviados.push(...t.terminar(null, 0));
  assert.ok(enviados.every((m) => m.pts.length >= 1 && m.pts.length <= MAX_PONTOS_PEDIDO));
  const pontosDe = (i) => enviados.filter((m) => m.i === i).flatMap((m) => m.pts);
  assert.equal(pontosDe(1).length, MAX_PONTOS_TRACO);
  assert.deepEqual(pontosDe(2), [p(MAX_PONTOS_TRACO - 1), ...Array.from({ length: 10 }, (_, k) => p(MAX_PONTOS_TRACO + k))]);
  assert.deepEqual(t.linhas.map((l) => l.pts.length), [MAX_PONTOS_TRACO, 11]);
});

test(`depois de ${MAX_TRACOS} traços nada começa até limpar`, () => {
  const t = new Tracos();
  for (let k = 0; k < MAX_TRACOS; k++) {
    assert.equal(t.comecar(p(k), k * 100).length, 1);
    t.terminar(null, k * 100);
  }
  assert.deepEqual(t.comecar(p(1), 1e6), []);
  assert.equal(t.cheio, true);
  assert.equal(t.desenhando, false);
  assert.deepEqual(t.mover(p(2), 2e6), []);
  t.limpar();
  assert.equal(t.cheio, false);
  assert.deepEqual(t.comecar(p(1), 3e6), [{ t: 'dr', a: 'p', i: MAX_TRACOS + 1, pts: [p(1)] }]);
});

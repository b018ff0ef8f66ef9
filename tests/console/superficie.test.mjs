// Where the picture sits on the page and which screen point the pointer is over, for the JPEG canvas
// and the video element alike: both keep the picture's proportions inside their box.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { areaDaImagem, posicaoNaImagem, tamanhoNaMoldura } from '../../console/nucleo/superficie.js';

const caixa = (left, top, width, height) => ({ left, top, width, height });
const perto = (a, b, msg) => assert.ok(Math.abs(a - b) < 1e-9, `${msg}: ${a} != ${b}`);

test('o quadro cabe na moldura pela largura ou pela altura, em pixels inteiros', () => {
  const casos = [
    [[1280, 720, 1000, 900], { largura: 1000, altura: 562 }],
    [[1280, 720, 2000, 540], { largura: 960, altura: 540 }],
    [[2560, 720, 1232, 876], { largura: 1232, altura: 346 }],
    [[640, 480, 1280, 960], { largura: 1280, altura: 960 }],
  ];
  for (const [args, esperado] of casos) assert.deepEqual(tamanhoNaMoldura(...args), esperado, JSON.stringify(args));
});

test('vídeo de 1280×720 num elemento do mesmo formato: frações do elemento', () => {
  const r = caixa(24, 300, 1000, 562.5);
  const pontos = [
    [[24, 300], { x: 0, y: 0 }],
    [[1024, 862.5], { x: 1, y: 1 }],
    [[524, 581.25], { x: 0.5, y: 0.5 }],
    [[274, 440.625], { x: 0.25, y: 0.25 }],
  ];
  for (const [[cx, cy], esperado] of pontos) {
    const p = posicaoNaImagem(cx, cy, r, 1280, 720);
    perto(p.x, esperado.x, `x em ${cx}`);
    perto(p.y, esperado.y, `y em ${cy}`);
  }
});

test('elemento mais largo ou mais alto que o quadro: as tarjas não contam, o quadro fica no centro', () => {
  // 1280×720 in a 1000×700 box: 1000×562.5 high, 68.75 px bands above and below.
  const alta = caixa(0, 0, 1000, 700);
  assert.deepEqual(areaDaImagem(alta, 1280, 720), { left: 0, top: 68.75, width: 1000, height: 562.5 });
  perto(posicaoNaImagem(500, 68.75, alta, 1280, 720).y, 0, 'topo do quadro');
  perto(posicaoNaImagem(500, 350, alta, 1280, 720).y, 0.5, 'meio');
  perto(posicaoNaImagem(250, 631.25, alta, 1280, 720).y, 1, 'base do quadro');
  perto(posicaoNaImagem(250, 631.25, alta, 1280, 720).x, 0.25, 'x não muda');
  // 1024×768 in a 1600×600 box: 800 wide, 400 px bands left and right.
  const larga = caixa(10, 20, 1600, 600);
  assert.deepEqual(areaDaImagem(larga, 1024, 768), { left: 410, top: 20, width: 800, height: 600 });
  const p = posicaoNaImagem(810, 320, larga, 1024, 768);
  perto(p.x, 0.5, 'x');
  perto(p.y, 0.5, 'y');
});

test('fora do quadro (na tarja, ou arrastando para fora) a posição fica na borda', () => {
  const r = caixa(0, 0, 1000, 700);
  assert.deepEqual(posicaoNaImagem(500, 10, r, 1280, 720), { x: 0.5, y: 0 });
  assert.deepEqual(posicaoNaImagem(-50, 900, r, 1280, 720), { x: 0, y: 1 });
  assert.deepEqual(posicaoNaImagem(2000, 350, r, 1280, 720), { x: 1, y: 0.5 });
});

test('antes do primeiro quadro (tamanho 0) vale o elemento inteiro', () => {
  const r = caixa(100, 100, 400, 300);
  assert.equal(areaDaImagem(r, 0, 0), r);
  assert.deepEqual(posicaoNaImagem(300, 250, r, 0, 0), { x: 0.5, y: 0.5 });
});

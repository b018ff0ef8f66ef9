// The screen panel's JPEG/Vídeo switch outside the browser: the "mode" requests it sends, when it
// refuses video and why, and the figures of "st" it shows for each mode.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { AVISO_SEM_TRILHA, AVISO_SEM_VIDEO, ChaveModo, figurasTela } from '../../console/nucleo/modo_tela.js';

function chave({ trilha = true, video = true } = {}) {
  const k = new ChaveModo();
  if (trilha) k.aoTrilha();
  assert.equal(k.aoInfo(video), null, 'the first "info" finds the panel in JPEG');
  return k;
}

test('a escolha manda "mode" com "video" ou "jpeg", uma vez por troca', () => {
  const k = chave();
  const passos = [
    ['video', { t: 'mode', a: 'video' }, 'video'],
    ['video', null, 'video'],
    ['jpeg', { t: 'mode', a: 'jpeg' }, 'jpeg'],
    ['jpeg', null, 'jpeg'],
    ['VIDEO', null, 'jpeg'],
    ['', null, 'jpeg'],
    ['video', { t: 'mode', a: 'video' }, 'video'],
  ];
  for (const [escolha, pedido, modo] of passos) {
    assert.deepEqual(k.escolher(escolha), pedido, escolha);
    assert.equal(k.modo, modo, escolha);
  }
  assert.equal(k.aviso, '');
});

test('sem vídeo no "info" ou sem a trilha, a chave recusa o vídeo e diz por quê', () => {
  const casos = [
    [{ video: false }, AVISO_SEM_VIDEO],
    [{ video: false, trilha: false }, AVISO_SEM_VIDEO],
    [{ video: true, trilha: false }, AVISO_SEM_TRILHA],
    // A member that is not the boolean true is no promise of video.
    [{ video: 'true' }, AVISO_SEM_VIDEO],
    [{ video: 1 }, AVISO_SEM_VIDEO],
  ];
  for (const [caso, aviso] of casos) {
    const k = chave(caso);
    assert.equal(k.disponivel, false, JSON.stringify(caso));
    assert.equal(k.escolher('video'), null, JSON.stringify(caso));
    assert.equal(k.modo, 'jpeg', JSON.stringify(caso));
    assert.equal(k.aviso, aviso, JSON.stringify(caso));
  }
  assert.match(AVISO_SEM_VIDEO, /A tela segue em JPEG\.$/);
});

test('antes do primeiro "info" a chave fica desligada, sem aviso', () => {
  const k = new ChaveModo();
  k.aoTrilha();
  assert.equal(k.escolher('video'), null);
  assert.equal(k.aviso, '');
});

test('um "info" que tira o vídeo no meio do modo vídeo volta ao JPEG e pede "jpeg"', () => {
  const k = chave();
  k.escolher('video');
  assert.deepEqual(k.aoInfo(true), null);
  assert.equal(k.modo, 'video');
  assert.deepEqual(k.aoInfo(false), { t: 'mode', a: 'jpeg' });
  assert.equal(k.modo, 'jpeg');
  assert.equal(k.aviso, AVISO_SEM_VIDEO);
  assert.equal(k.aoInfo(false), null, 'already in JPEG: nothing more to send');
});

test('uma sessão nova começa em JPEG, sem trilha e sem a palavra do computador', () => {
  const k = chave();
  k.escolher('video');
  k.reiniciar();
  assert.equal(k.modo, 'jpeg');
  assert.equal(k.disponivel, false);
  assert.equal(k.aviso, '');
  assert.equal(k.aoInfo(true), null);
  assert.equal(k.escolher('video'), null, 'the new session has no track yet');
});

test('figuras de "st": as do vídeo no modo vídeo, nível e quadros/s no JPEG', () => {
  const st = { t: 'st', cpu: 12, mem: 40, fps: 7.5, kbps: 900, tier: 2, q: 65, w: 1600, vk: 1200, vfps: 10, vrtt: 37,
    vperda: 4, vrr: 800 };
  assert.equal(figurasTela(st, 'video'), 'vídeo · 10 quadros/s · 1200 kbit/s · atraso 37 ms · perda 4 %');
  assert.equal(figurasTela(st, 'jpeg'), 'nível 2 · 7,5 quadros/s');
  assert.equal(figurasTela({ ...st, fps: 14.96 }, 'jpeg'), 'nível 2 · 15 quadros/s');
  assert.equal(figurasTela({ ...st, vk: 1800, vfps: 15, vrtt: 0, vperda: 0 }, 'video'),
    'vídeo · 15 quadros/s · 1800 kbit/s · atraso 0 ms · perda 0 %');
});

test('figuras de "st" que não são números saem como "—", nunca como o texto recebido', () => {
  const estranho = { vk: '<b>1800</b>', vfps: '<img src=x onerror=alert(1)>', vrtt: null, vperda: NaN, tier: {}, fps: [] };
  assert.equal(figurasTela(estranho, 'video'), 'vídeo · — quadros/s · — kbit/s · atraso — ms · perda — %');
  assert.equal(figurasTela(estranho, 'jpeg'), 'nível — · — quadros/s');
  assert.equal(figurasTela({}, 'video'), 'vídeo · — quadros/s · — kbit/s · atraso — ms · perda — %');
});

// The chat card's conversation: texts as the computer keeps them, the times of both sides, and the
// person's messages counted while the card is out of sight.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { Conversa, horaLocal, LIMITE_CHAT, textoDoChat } from '../../console/nucleo/chat.js';

test('a hora local tem dois dígitos de hora e de minuto, no relógio de 24 horas', () => {
  const casos = [
    [new Date(2024, 0, 1, 0, 0), '00:00'],
    [new Date(2024, 0, 1, 9, 5), '09:05'],
    [new Date(2024, 0, 1, 13, 30), '13:30'],
    [new Date(2024, 0, 1, 23, 59, 59), '23:59'],
  ];
  for (const [data, hora] of casos) assert.equal(horaLocal(data), hora);
});

test('o texto do técnico é limpo como o computador o guarda; em branco não é mensagem', () => {
  const casos = [
    ['olá', 'olá'],
    ['  duas\r\npalavras \r', 'duas\npalavras'],
    ['a\rb', 'a\nb'],
    ['', ''],
    [' \t\r\n ', ''],
    ['x'.repeat(LIMITE_CHAT + 500), 'x'.repeat(LIMITE_CHAT)],
    // Characters, not UTF-16 units: an emoji counts as one and is never cut in half.
    ['😀'.repeat(LIMITE_CHAT + 1), '😀'.repeat(LIMITE_CHAT)],
  ];
  for (const [entrada, esperado] of casos) assert.equal(textoDoChat(entrada), esperado, JSON.stringify(entrada));

  const c = new Conversa();
  assert.equal(c.doTecnico('   '), null);
  const m = c.doTecnico(' tudo certo? ', new Date(2024, 5, 1, 8, 7));
  assert.deepEqual(m, { cliente: false, quem: 'Você', texto: 'tudo certo?', hora: '08:07' });
  assert.deepEqual(c.mensagens, [m]);
});

test('a mensagem do cliente leva a hora do computador; sem hora válida, a local; sem texto, nada', () => {
  const agora = new Date(2024, 5, 1, 10, 20);
  const casos = [
    [{ t: 'chat', q: 'Cliente', text: 'pode ver?', h: '14:03' }, { cliente: true, quem: 'Cliente', texto: 'pode ver?', hora: '14:03' }],
    [{ t: 'chat', text: 'sem rótulo', h: '14:04' }, { cliente: true, quem: 'Cliente', texto: 'sem rótulo', hora: '14:04' }],
    [{ t: 'chat', q: 'Cliente', text: 'sem hora' }, { cliente: true, quem: 'Cliente', texto: 'sem hora', hora: '10:20' }],
    [{ t: 'chat', q: 'Cliente', text: 'hora torta', h: '2:3' }, { cliente: true, quem: 'Cliente', texto: 'hora torta', hora: '10:20' }],
    [{ t: 'chat', q: 'Cliente', text: '', h: '14:05' }, null],
    [{ t: 'chat', q: 'Cliente', h: '14:05' }, null],
    [{ t: 'chat', q: 'Cliente', text: 7, h: '14:05' }, null],
  ];
  for (const [msg, esperado] of casos) assert.deepEqual(new Conversa().doCliente(msg, agora), esperado, JSON.stringify(msg));
});

test('não lidas: só as do cliente fora de vista contam; entrar em vista zera; nova sessão começa vazia', () => {
  const c = new Conversa();
  const cliente = (text) => c.doCliente({ t: 'chat', q: 'Cliente', text, h: '12:00' });
  // Each step: an action, then the expected unread count.
  const passos = [
    [() => cliente('em vista'), 0],
    [() => c.definirVisivel(false), 0],
    [() => c.doTecnico('do técnico'), 0],
    [() => cliente('um'), 1],
    [() => cliente('dois'), 2],
    [() => c.doCliente({ t: 'chat', text: '' }), 2],
    [() => c.definirVisivel(true), 0],
    [() => cliente('três'), 0],
    [() => c.definirVisivel(false), 0],
    [() => cliente('quatro'), 1],
    [() => c.reiniciar(), 0],
  ];
  for (const [i, [acao, naoLidas]] of passos.entries()) {
    acao();
    assert.equal(c.naoLidas, naoLidas, `passo ${i}`);
  }
  assert.deepEqual(c.mensagens, []);
  // Still out of sight after the new session began: its first message counts.
  cliente('cinco');
  assert.equal(c.naoLidas, 1);
});

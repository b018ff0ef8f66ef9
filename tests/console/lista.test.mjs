// The message list: passwords masked, clipboard texts shown by their size only.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { linhaDaLista } from '../../console/nucleo/console.js';

test('linha da lista esconde senhas e o texto da área de transferência', () => {
  const casos = [
    [{ t: 'setpw', r: 1, cur: 'velha', nova: 'nova' }, '{"t":"setpw","r":1,"cur":"•••","nova":"•••"}'],
    [{ t: 'clipt', r: 2, text: 'segredo do usuário' }, '{"t":"clipt","r":2,"text":"‹18 caracteres›"}'],
    [{ t: 'cbt', text: 'x'.repeat(1048576) }, '{"t":"cbt","text":"‹1048576 caracteres›"}'],
    [{ t: 'chat', text: 'olá' }, '{"t":"chat","text":"olá"}'],
  ];
  for (const [obj, linha] of casos) assert.equal(linhaDaLista(obj), linha);
});

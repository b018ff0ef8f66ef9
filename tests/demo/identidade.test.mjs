// The demo's identity step (scripts/demo-identidade.mjs) run as the demo runs it, in a scratch folder.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterEach, beforeEach, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const script = fileURLToPath(new URL('../../scripts/demo-identidade.mjs', import.meta.url));
let pasta;
let config;

beforeEach(() => {
  pasta = fs.mkdtempSync(path.join(os.tmpdir(), 'quorva-demo-'));
  config = path.join(pasta, 'programa', 'config.json');
});
afterEach(() => fs.rmSync(pasta, { recursive: true, force: true }));

function executar(...args) {
  const r = spawnSync(process.execPath, [script, pasta, ...args], { encoding: 'utf8' });
  return { codigo: r.status, linhas: r.stdout.replace(/\n$/, '').split('\n'), erro: r.stderr };
}

function preparar() {
  const r = executar();
  assert.equal(r.codigo, 0, r.erro);
  const [texto, senha, origem, trocada] = r.linhas;
  return { texto, senha, origem, trocada };
}

// What the agent does at its first start: the hash of the default password into config.json.
function agenteGravaHash(pw) {
  const c = JSON.parse(fs.readFileSync(config, 'utf8'));
  fs.writeFileSync(config, JSON.stringify({ ...c, pw }, null, 2));
}

const modo = (arquivo) => fs.statSync(arquivo).mode & 0o777;

test('a primeira vez cria o computador; as seguintes mantêm texto, senha e config.json', () => {
  const primeira = preparar();
  assert.equal(primeira.origem, 'nova');
  const c = JSON.parse(fs.readFileSync(config, 'utf8'));
  assert.deepEqual(Object.keys(c), ['id', 'key', 'name']);
  assert.match(c.id, /^[0-9a-f]{16}$/);
  assert.equal(Buffer.from(c.key, 'base64').length, 32);
  assert.equal(c.name, os.hostname());
  assert.ok(primeira.texto.startsWith('QRV1.'));
  assert.deepEqual(JSON.parse(Buffer.from(primeira.texto.slice(5), 'base64url')), { id: c.id, key: c.key, n: c.name });
  assert.equal(fs.readFileSync(path.join(pasta, 'senha'), 'utf8'), primeira.senha);
  assert.equal(modo(config), 0o600);
  assert.equal(modo(path.join(pasta, 'senha')), 0o600);

  agenteGravaHash('a'.repeat(64));
  assert.equal(executar('--anotar').codigo, 0);
  const gravado = fs.readFileSync(config, 'utf8');
  for (let i = 0; i < 2; i++) {
    assert.deepEqual(preparar(), { ...primeira, origem: 'mantida', trocada: '' });
    assert.equal(fs.readFileSync(config, 'utf8'), gravado);
  }
});

test('senha trocada pelo painel: mantida no config.json e avisada', () => {
  preparar();
  agenteGravaHash('a'.repeat(64));
  executar('--anotar');
  agenteGravaHash('b'.repeat(64));
  executar('--anotar');
  assert.equal(preparar().trocada, 'trocada');
  assert.equal(JSON.parse(fs.readFileSync(config, 'utf8')).pw, 'b'.repeat(64));
});

test('sem o arquivo da senha: senha nova, o hash antigo sai, o computador fica', () => {
  const antes = preparar();
  agenteGravaHash('a'.repeat(64));
  executar('--anotar');
  fs.rmSync(path.join(pasta, 'senha'));
  const depois = preparar();
  assert.notEqual(depois.senha, antes.senha);
  assert.equal(depois.texto, antes.texto);
  assert.deepEqual({ ...depois, senha: '' }, { ...antes, senha: '', origem: 'mantida' });
  assert.equal('pw' in JSON.parse(fs.readFileSync(config, 'utf8')), false);
  assert.equal(fs.existsSync(path.join(pasta, 'senha.pw')), false);
});

test('config.json ilegível: para e diz o que fazer, sem tocar no arquivo', () => {
  fs.mkdirSync(path.dirname(config), { recursive: true });
  for (const conteudo of ['{"id": "123"', '{"id": "0123456789abcdef", "key": "curta", "name": "x"}']) {
    fs.writeFileSync(config, conteudo);
    const r = executar();
    assert.notEqual(r.codigo, 0, conteudo);
    assert.match(r.erro, /config\.json está ilegível; apague .* para começar com um computador novo/, conteudo);
    assert.equal(fs.readFileSync(config, 'utf8'), conteudo);
  }
});

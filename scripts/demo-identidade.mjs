// The demo computer's identity, kept in the demo folder between runs so that a console tab holding
// the connection text reconnects after a restart:
//   programa/config.json  ID, key and name; the agent adds the password hash at its first start
//   senha                 the access password, handed to the agent as the deployment's default
//   senha.pw              the hash the agent made of that password, to notice a change from a panel
//
//   node scripts/demo-identidade.mjs PASTA           creates what is missing and prints four lines:
//                                                    the connection text, the password, "nova" or
//                                                    "mantida", and "trocada" or nothing
//   node scripts/demo-identidade.mjs PASTA --anotar  once the agent has started: records its hash
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

function arquivos(pasta) {
  return {
    config: path.join(pasta, 'programa', 'config.json'),
    senha: path.join(pasta, 'senha'),
    hash: path.join(pasta, 'senha.pw'),
  };
}

function lerSeHouver(arquivo) {
  try {
    return fs.readFileSync(arquivo, 'utf8');
  } catch (e) {
    if (e.code === 'ENOENT') return null;
    throw e;
  }
}

function escreverPrivado(arquivo, texto) {
  fs.writeFileSync(arquivo, texto, { mode: 0o600 });
  fs.chmodSync(arquivo, 0o600);
}

// null when there is no config.json yet.
function lerConfig(arquivo, pasta) {
  const texto = lerSeHouver(arquivo);
  if (texto === null) return null;
  let c;
  try {
    c = JSON.parse(texto);
  } catch {
    c = null;
  }
  const valida = c && /^[0-9a-f]{16}$/.test(c.id) && typeof c.key === 'string' &&
    Buffer.from(c.key, 'base64').length === 32 && typeof c.name === 'string';
  if (!valida) throw new Error(`${arquivo} está ilegível; apague ${pasta} para começar com um computador novo`);
  return c;
}

// The agent's own form of config.json: two-space indentation, "pw" left out when empty.
function gravarConfig(arquivo, { id, key, name, pw }) {
  escreverPrivado(arquivo, JSON.stringify(pw ? { id, key, name, pw } : { id, key, name }, null, 2));
}

function textoConexao({ id, key, name }) {
  return 'QRV1.' + Buffer.from(JSON.stringify({ id, key, n: name })).toString('base64url');
}

function preparar(pasta) {
  const a = arquivos(pasta);
  fs.mkdirSync(path.dirname(a.config), { recursive: true });
  let config = lerConfig(a.config, pasta);
  const origem = config ? 'mantida' : 'nova';
  config ??= { id: crypto.randomBytes(8).toString('hex'), key: crypto.randomBytes(32).toString('base64'),
    name: os.hostname() };
  let mudou = origem === 'nova';
  let senha = lerSeHouver(a.senha)?.trim();
  if (!senha) {
    senha = 'Demo-' + crypto.randomBytes(9).toString('base64url');
    escreverPrivado(a.senha, senha);
    // A hash of an earlier password would refuse this one: the agent hashes the new default instead.
    delete config.pw;
    mudou = true;
  }
  if (mudou) {
    gravarConfig(a.config, config);
    fs.rmSync(a.hash, { force: true });
  }
  const anotado = lerSeHouver(a.hash);
  const trocada = Boolean(config.pw && anotado && anotado !== config.pw);
  return [textoConexao(config), senha, origem, trocada ? 'trocada' : ''];
}

function anotar(pasta) {
  const a = arquivos(pasta);
  const { pw } = lerConfig(a.config, pasta) ?? {};
  if (pw && lerSeHouver(a.hash) === null) escreverPrivado(a.hash, pw);
}

const [pasta, opcao] = process.argv.slice(2);
try {
  if (!pasta) throw new Error('uso: node scripts/demo-identidade.mjs PASTA [--anotar]');
  if (opcao === '--anotar') anotar(pasta);
  else console.log(preparar(pasta).join('\n'));
} catch (e) {
  console.error('demo: ' + e.message);
  process.exit(1);
}

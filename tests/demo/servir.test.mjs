// The console page's server: page files only, and it keeps serving after an address it cannot read.
import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, test } from 'node:test';

import { servirConsole } from '../../console/servir.mjs';

let servidor;
before(async () => {
  servidor = await servirConsole();
});
after(() => new Promise((r) => servidor.close(r)));

// The path goes out as written: no client-side normalisation of "..". A server that stopped
// answering fails the request instead of leaving the test waiting.
function pedir(caminho) {
  return new Promise((resolve, reject) => {
    const req = http.get({ host: '127.0.0.1', port: servidor.address().port, path: caminho, timeout: 5000 }, (res) => {
      res.resume();
      res.on('end', () => resolve({ codigo: res.statusCode, tipo: res.headers['content-type'] }));
    });
    req.on('timeout', () => req.destroy(new Error(`sem resposta para ${caminho}`)));
    req.on('error', reject);
  });
}

test('serve os arquivos da página e recusa o resto', async () => {
  const casos = [
    ['/', 200, 'text/html; charset=utf-8'],
    ['/nucleo/sessao.js', 200, 'text/javascript; charset=utf-8'],
    ['/estilo.css', 200, 'text/css; charset=utf-8'],
    ['/servir.mjs', 404],
    ['/nucleo/', 404],
    ['/nao-existe.js', 404],
    ['/../README.md', 404],
    ['/%2e%2e/scripts/demo-identidade.mjs', 404],
    ['/%E0%A4%A', 404],
  ];
  for (const [caminho, codigo, tipo] of casos) {
    const r = await pedir(caminho);
    assert.equal(r.codigo, codigo, caminho);
    if (tipo) assert.equal(r.tipo, tipo, caminho);
  }
  assert.equal((await pedir('/')).codigo, 200);
});

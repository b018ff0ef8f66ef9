// Serves the console page over HTTP. As a program: node console/servir.mjs PORT (127.0.0.1 only,
// until ended); as a module: servirConsole for the end-to-end run.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const pastaConsole = path.dirname(fileURLToPath(import.meta.url));

const tipos = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8' };

// The file a request names inside the console folder, or null (outside it, not a page file, or an
// address that does not decode).
function arquivoPedido(url) {
  let nome;
  try {
    nome = decodeURIComponent(new URL(url, 'http://x').pathname);
  } catch {
    return null;
  }
  const arquivo = path.join(pastaConsole, nome === '/' ? 'index.html' : nome);
  if (!arquivo.startsWith(pastaConsole + path.sep) || !tipos[path.extname(arquivo)]) return null;
  return fs.existsSync(arquivo) ? arquivo : null;
}

// Serves the console folder's page files and nothing else.
export function servirConsole(porta = 0, host = '127.0.0.1') {
  const servidor = http.createServer((req, res) => {
    const arquivo = arquivoPedido(req.url);
    if (!arquivo) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'content-type': tipos[path.extname(arquivo)], 'cache-control': 'no-store' });
    fs.createReadStream(arquivo).pipe(res);
  });
  return new Promise((resolve, reject) => {
    servidor.once('error', reject);
    servidor.listen(porta, host, () => resolve(servidor));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const porta = Number(process.argv[2] ?? 8080);
  const servidor = await servirConsole(porta);
  console.log(`console em http://127.0.0.1:${servidor.address().port}/`);
}

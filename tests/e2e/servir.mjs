// Serves the console page on 127.0.0.1:PORT until ended: node tests/e2e/servir.mjs PORT
import { servirConsole } from './ambiente.mjs';

const porta = Number(process.argv[2] ?? 8080);
const servidor = await servirConsole(porta);
console.log(`console em http://127.0.0.1:${servidor.address().port}/`);

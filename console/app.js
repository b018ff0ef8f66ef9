// The technician console: one shared Console (nucleo/console.js) and one module per panel.
import { Console } from './nucleo/console.js';
import * as acoes from './paineis/acoes.js';
import * as areaTransf from './paineis/area_transf.js';
import * as arquivos from './paineis/arquivos.js';
import * as chat from './paineis/chat.js';
import * as computador from './paineis/computador.js';
import * as conexao from './paineis/conexao.js';
import * as estatisticas from './paineis/estatisticas.js';
import * as mensagens from './paineis/mensagens.js';
import * as senha from './paineis/senha.js';
import * as sistema from './paineis/sistema.js';
import * as tela from './paineis/tela.js';

const c = new Console();
// A test driving the page reads the current session (sessao) and sets request numbers (proximoR) here.
window.consoleQuorva = c;

for (const painel of [mensagens, conexao, computador, estatisticas, senha, acoes, chat, tela]) painel.montar(c);
// The clipboard's files travel through the file panel's downloads and uploads.
areaTransf.montar(c, arquivos.montar(c));
sistema.montar(c);

// Closing the page closes its peer connection, which tells the computer at once. Without a handler
// the browser ends the page's process without a word, and the computer notices only when the link
// falls silent.
window.addEventListener('pagehide', () => c.sessao?.fechar());

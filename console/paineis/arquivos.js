// The computer's files: drives and folders, downloads and uploads with their progress and digest
// check, resuming an interrupted upload, search by name, and folders packed both ways through the
// computer's transfer area. Other panels download, pack and upload through what montar returns.
import { elemento, habilitarNaSessao, resposta as respostaDe } from './comum.js';
import { lerTextoConexao } from '../nucleo/envelope.js';
import { juntarCaminho, pastaAcima, tamanhoLegivel, ultimoNome } from '../nucleo/caminhos.js';
import { ENVIOS_ABERTOS, Envio, Interrompida, lerDados, offsetRetomada, Recepcao, Vagas } from '../nucleo/transferencias.js';

// The transfer area where the computer does not say otherwise; a package it packs tells the real one.
const AREA_WINDOWS = 'C:\\Users\\Public\\RadiruZizoAccess-Area';
const AREA_OUTROS = '/var/lib/RadiruZizoAccess-Area';
const MOTIVOS_CORTE = {
  resultados: 'parou nos 500 primeiros resultados', tempo: 'parou depois de 15 s',
  itens: 'parou depois de 300.000 itens', encerrada: 'a sessão terminou',
};
// Progress text at most this often.
const INTERVALO_TEXTO_MS = 250;
// Characters a file name cannot carry on the computer.
const PROIBIDOS_NOME = /[\\/:*?"<>|]/g;

function dataLegivel(segundos) {
  return segundos ? new Date(segundos * 1000).toLocaleString('pt-BR') : '';
}

// The computer the current session reaches (its id), or null.
function computadorDe(sessao) {
  try {
    return sessao ? lerTextoConexao(sessao.textoConexao).id : null;
  } catch (_) {
    return null;
  }
}

function taxa(bytes, desdeMs) {
  const s = (performance.now() - desdeMs) / 1000;
  return s > 0 ? `${(bytes / 1048576 / s).toLocaleString('pt-BR', { maximumFractionDigits: 1 })} MB/s` : '';
}

export function montar(c) {
  const $ = (id) => document.getElementById(id);
  const aviso = $('arq-aviso');
  const corpo = $('arq-lista').tBodies[0];
  const rotuloPasta = $('arq-pasta');
  const area = $('arq-area');
  const transferencias = $('arq-transferencias');
  const resultados = $('arq-resultados');
  const estadoBusca = $('arq-busca-estado');

  const params = new URLSearchParams(location.search);
  area.value = params.get('area') || '';
  // Set once the technician typed the area, or a package told where it is.
  let areaConhecida = Boolean(area.value);
  area.addEventListener('input', () => { areaConhecida = true; });

  let atual = null; // folder shown; "" is the drive list
  let pedidoLista = 0;
  let pedidoBusca = 0;
  const downloads = new Map(); // request number -> { rec, item, sessao }

  const botoesPasta = ['arq-atualizar', 'arq-compactar', 'arq-acima', 'arq-procurar', 'arq-enviar', 'arq-descompactar'].map($);
  habilitarNaSessao(c, [$('arq-unidades'), $('arq-ir')]);
  const habilitarPasta = () => {
    const aberta = c.fase === 'aberta' && atual !== null;
    for (const b of botoesPasta) b.disabled = !aberta || (atual === '' && b.id !== 'arq-atualizar');
  };
  habilitarPasta();

  function avisar(texto, classe = 'erro') {
    aviso.textContent = texto;
    aviso.className = 'aviso ' + classe;
    aviso.hidden = !texto;
  }

  const resposta = (r, tipos) => respostaDe(c, r, tipos);

  // --- Folders ------------------------------------------------------------------------------
  function mostrarLista(pasta, itens) {
    atual = pasta;
    rotuloPasta.textContent = pasta === '' ? 'unidades' : pasta;
    rotuloPasta.dataset.caminho = pasta;
    $('arq-caminho').value = pasta;
    const pastas = itens.filter((i) => i.d);
    const arquivos = itens.filter((i) => !i.d);
    corpo.replaceChildren(...[...pastas, ...arquivos].map((i) => {
      // The drive list names each root by its whole path.
      const caminho = pasta === '' ? i.n : juntarCaminho(pasta, i.n);
      const nome = i.d
        ? elemento('button', { type: 'button', className: 'link', textContent: '📁 ' + i.n, onclick: () => abrir(caminho) })
        : elemento('span', { textContent: i.n });
      const acao = i.d ? '' : elemento('button', { type: 'button', textContent: 'Baixar', onclick: () => baixar(caminho) });
      const tr = elemento('tr', {}, elemento('td', {}, nome),
        elemento('td', { textContent: i.d ? '' : tamanhoLegivel(i.s) }), elemento('td', { textContent: dataLegivel(i.m) }),
        elemento('td', {}, acao));
      tr.dataset.nome = i.n;
      tr.dataset.pasta = i.d ? '1' : '0';
      return tr;
    }));
    habilitarPasta();
  }

  async function abrir(caminho) {
    const r = c.pedir('ls', { p: caminho });
    pedidoLista = r;
    try {
      const m = await resposta(r, ['ls']);
      if (r !== pedidoLista) return;
      avisar('');
      mostrarLista(caminho === '' ? '' : m.p, m.items || []);
    } catch (e) {
      if (r === pedidoLista && !(e instanceof Interrompida)) avisar(e.message);
    }
  }

  $('arq-unidades').addEventListener('click', () => abrir(''));
  $('arq-acima').addEventListener('click', () => abrir(pastaAcima(atual)));
  $('arq-atualizar').addEventListener('click', () => abrir(atual));
  $('arq-form-ir').addEventListener('submit', (ev) => {
    ev.preventDefault();
    abrir($('arq-caminho').value.trim());
  });

  // --- Transfers: one line each -------------------------------------------------------------
  function novaTransferencia(tipo, nome) {
    const barra = elemento('progress', { max: 1, value: 0 });
    const texto = elemento('span', { className: 'texto' });
    const acoes = elemento('span', { className: 'acoes' });
    const li = elemento('li', {}, elemento('strong', { textContent: nome }), barra, texto, acoes);
    li.dataset.tipo = tipo;
    li.dataset.nome = nome;
    transferencias.prepend(li);
    let ultimoTexto = 0;
    const t = {
      li,
      inicio: performance.now(),
      definir(estado, mensagem) {
        li.dataset.estado = estado;
        texto.textContent = mensagem;
        texto.className = 'texto ' + estado;
        acoes.replaceChildren();
      },
      // feito and total in bytes; base: where this attempt started, for the rate.
      progresso(feito, total, base = 0) {
        barra.max = Math.max(total, 1);
        barra.value = total ? feito : 1;
        li.dataset.feito = String(feito);
        const agora = performance.now();
        if (agora - ultimoTexto < INTERVALO_TEXTO_MS && feito < total) return;
        ultimoTexto = agora;
        texto.textContent = `${tamanhoLegivel(feito)} de ${tamanhoLegivel(total)} · ${taxa(feito - base, t.inicio)}`;
      },
      // Ends the line as done, with the time since inicio.
      concluir(mensagem) {
        const ms = performance.now() - t.inicio;
        li.dataset.ms = String(Math.round(ms));
        t.definir('concluido', `${mensagem} em ${(ms / 1000).toLocaleString('pt-BR', { maximumFractionDigits: 1 })} s`);
      },
      botao(rotulo, acao) {
        const b = elemento('button', { type: 'button', textContent: rotulo, onclick: acao });
        b.dataset.acao = rotulo;
        acoes.append(b);
        return b;
      },
    };
    t.definir('andamento', 'pedindo…');
    return t;
  }

  // --- Download ------------------------------------------------------------------------------
  function baixar(caminho) {
    const nome = ultimoNome(caminho);
    const item = novaTransferencia('download', nome);
    const sessao = c.sessao;
    const r = c.pedir('get', { p: caminho, fc: true });
    // Acknowledgements go quietly: one per MiB would flood the message list.
    const rec = new Recepcao((off) => {
      try {
        sessao.enviar({ t: 'fc', r, off });
      } catch (_) { /* the channel closed: the session's end reports it */ }
    });
    downloads.set(r, { rec, item, nome });
    item.botao('Cancelar', () => {
      c.enviar({ t: 'cancel', r });
      downloads.delete(r);
      item.definir('interrompido', `cancelado com ${tamanhoLegivel(rec.recebidos)} recebidos`);
    });
  }

  function falhaDownload(r, texto) {
    const d = downloads.get(r);
    downloads.delete(r);
    d.item.definir('falhou', texto);
  }

  c.addEventListener('binario', (e) => {
    const msg = lerDados(e.detail);
    const d = msg && downloads.get(msg.r);
    if (!d) return;
    if (!d.rec.dados(msg.dados)) {
      c.enviar({ t: 'cancel', r: msg.r });
      falhaDownload(msg.r, 'o computador mandou dados fora do combinado');
      return;
    }
    d.item.progresso(d.rec.recebidos, d.rec.tamanho);
  });

  function aoControleDownload(m) {
    const d = downloads.get(m.r);
    if (!d) return;
    if (m.t === 'gh') {
      if (!d.rec.inicio(m)) {
        c.enviar({ t: 'cancel', r: m.r });
        falhaDownload(m.r, 'o computador anunciou um download diferente do pedido');
        return;
      }
      d.item.inicio = performance.now();
      d.item.progresso(0, m.size);
    } else if (m.t === 'ge') {
      const fim = d.rec.concluir(m);
      downloads.delete(m.r);
      if (fim.erro) {
        d.item.definir('falhou', fim.erro);
        return;
      }
      d.item.progresso(d.rec.recebidos, d.rec.tamanho);
      d.item.concluir(`${tamanhoLegivel(d.rec.tamanho)} recebidos e conferidos (SHA-256 ${fim.sha.slice(0, 12)}…)`);
      const link = elemento('a', { href: URL.createObjectURL(fim.blob), download: d.nome, textContent: 'Salvar' });
      link.dataset.acao = 'Salvar';
      d.item.li.querySelector('.acoes').append(link);
      d.item.li.dataset.sha = fim.sha;
    } else if (m.t === 'er') {
      falhaDownload(m.r, m.e);
    }
  }

  // --- Upload --------------------------------------------------------------------------------
  // Uploads beyond what the computer keeps open at once wait here instead of being refused there.
  const vagasEnvio = new Vagas(ENVIOS_ABERTOS);

  // Sends arquivo to destino: put opens the target, the data follows, and pe's digest must equal
  // ours. depois(texto) ends the line after a verified upload. An interrupted upload is resumed
  // (retomar) from where pq says the computer's copy stopped; a new one, or one that failed, starts
  // from zero, since pq also measures a finished file of that name, which a new file must not extend.
  async function enviar(item, arquivo, destino, depois, retomar = false) {
    const computador = computadorDe(c.sessao);
    if (!vagasEnvio.livres) item.definir('andamento', `na fila: o computador recebe ${ENVIOS_ABERTOS} envios por vez…`);
    await vagasEnvio.entrar();
    item.definir('andamento', retomar ? 'consultando o computador…' : 'abrindo o arquivo no computador…');
    let texto;
    try {
      const off = retomar ? offsetRetomada((await resposta(c.pedir('pq', { p: destino }), ['pq'])).size, arquivo.size) : 0;
      const r = c.pedir('put', { p: destino, size: arquivo.size, off });
      await resposta(r, ['pa']);
      item.definir('andamento', off ? `retomando de ${tamanhoLegivel(off)}` : 'enviando…');
      item.li.dataset.retomadoDe = String(off);
      item.inicio = performance.now();
      item.progresso(off, arquivo.size, off);
      const envio = new Envio(r, arquivo, off, c.sessao.c, (n) => item.progresso(n, arquivo.size, off));
      item.botao('Cancelar', () => {
        envio.parar();
        c.enviar({ t: 'cancel', r });
      });
      // The computer may stop the upload on its side (size cap, write error).
      let recusa = null;
      const ouvir = (e) => {
        if (e.detail.r === r && e.detail.t === 'er') {
          recusa = e.detail.e;
          envio.parar();
        }
      };
      c.addEventListener('controle', ouvir);
      let nosso;
      try {
        nosso = await envio.enviar();
      } catch (e) {
        throw recusa === null ? e : new Error(recusa);
      } finally {
        c.removeEventListener('controle', ouvir);
      }
      item.definir('andamento', 'conferindo…');
      c.enviar({ t: 'pe', r });
      const pr = await resposta(r, ['pr']);
      if (pr.sha !== nosso || pr.size !== arquivo.size) {
        throw new Error('o arquivo gravado no computador não confere com o enviado (SHA-256)');
      }
      item.progresso(arquivo.size, arquivo.size, off);
      item.li.dataset.sha = nosso;
      texto = `${tamanhoLegivel(arquivo.size)} enviados e conferidos (SHA-256 ${nosso.slice(0, 12)}…)`;
    } catch (e) {
      const interrompido = e instanceof Interrompida;
      item.definir(interrompido ? 'interrompido' : 'falhou', e.message);
      item.botao(interrompido ? 'Retomar' : 'Enviar de novo', () => {
        if (c.fase !== 'aberta') {
          avisar('conecte-se ao computador para continuar o envio');
          return;
        }
        // A path on another computer is another file.
        if (computadorDe(c.sessao) !== computador) {
          avisar('este envio era para outro computador');
          return;
        }
        enviar(item, arquivo, destino, depois, interrompido);
      });
      return;
    } finally {
      vagasEnvio.sair();
    }
    await depois(texto);
  }

  $('arq-enviar').addEventListener('click', () => {
    const arquivo = $('arq-envio').files[0];
    if (!arquivo) return avisar('escolha um arquivo para enviar');
    avisar('');
    const pasta = atual;
    const item = novaTransferencia('upload', arquivo.name);
    enviar(item, arquivo, juntarCaminho(pasta, arquivo.name), async (texto) => {
      item.concluir(texto);
      if (atual === pasta) await abrir(pasta);
    });
  });

  // --- Folder packages -----------------------------------------------------------------------
  // Packs the computer's folder into the transfer area and downloads the package; resolves with the
  // "zd" reply once the download started.
  async function baixarPasta(caminho) {
    const m = await resposta(c.pedir('zipdir', { p: caminho }), ['zd']);
    // The package lies in the area's outgoing folder.
    area.value = pastaAcima(pastaAcima(m.path));
    areaConhecida = true;
    baixar(m.path);
    return m;
  }

  $('arq-compactar').addEventListener('click', async () => {
    avisar('compactando a pasta no computador…', 'info');
    try {
      const m = await baixarPasta(atual);
      avisar(`pasta compactada: ${m.files} arquivo(s), ${m.skipped} ignorado(s), ${tamanhoLegivel(m.size)}`, 'ok');
    } catch (e) {
      avisar(e.message);
    }
  });

  $('arq-descompactar').addEventListener('click', () => {
    const arquivo = $('arq-pacote').files[0];
    if (!arquivo || !/\.zip$/i.test(arquivo.name)) return avisar('escolha um pacote .zip');
    const pastaArea = area.value.trim();
    if (!pastaArea) return avisar('informe a pasta de passagem do computador');
    avisar('');
    const dest = atual;
    const pacote = juntarCaminho(pastaArea, `${Date.now()}-${arquivo.name.replace(PROIBIDOS_NOME, '_')}`);
    const item = novaTransferencia('pacote', arquivo.name);
    enviar(item, arquivo, pacote, async () => {
      item.definir('andamento', 'pacote enviado e conferido; descompactando…');
      try {
        const m = await resposta(c.pedir('unzip', { p: pacote, dest }), ['ud']);
        const erros = m.erros?.length ? ` · ${m.erros.join('; ')}` : '';
        item.concluir(`descompactado em ${dest}: ${m.files} arquivo(s), ${m.skipped} ignorado(s), ` +
          `${tamanhoLegivel(m.bytes)}${erros}`);
        if (atual === dest) await abrir(dest);
      } catch (e) {
        item.definir('falhou', e.message);
      }
    });
  });

  // Uploads arquivo into a folder of its own (pasta) inside the transfer area; resolves with the path
  // on the computer once the computer's digest matched, also after a failed upload was sent again.
  function enviarParaArea(arquivo, pasta) {
    const pastaArea = area.value.trim();
    if (!pastaArea) return Promise.reject(new Error('informe a pasta de passagem do computador'));
    const destino = juntarCaminho(juntarCaminho(pastaArea, pasta), arquivo.name.replace(PROIBIDOS_NOME, '_'));
    const item = novaTransferencia('area', arquivo.name);
    return new Promise((resolve) => {
      enviar(item, arquivo, destino, async (texto) => {
        item.concluir(texto);
        resolve(destino);
      });
    });
  }

  // --- Search --------------------------------------------------------------------------------
  $('arq-form-busca').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    const r = c.pedir('find', { p: atual, q: $('arq-busca').value });
    pedidoBusca = r;
    resultados.replaceChildren();
    estadoBusca.hidden = false;
    estadoBusca.className = '';
    estadoBusca.textContent = 'procurando…';
    delete estadoBusca.dataset.cortado;
    try {
      const m = await resposta(r, ['fd']);
      if (r !== pedidoBusca) return;
      const itens = m.items || [];
      resultados.replaceChildren(...itens.map((i) => {
        const caminho = juntarCaminho(m.p, i.n);
        const li = elemento('li', {}, i.d
          ? elemento('button', { type: 'button', className: 'link', textContent: '📁 ' + i.n, onclick: () => abrir(caminho) })
          : elemento('span', { textContent: `${i.n} (${tamanhoLegivel(i.s)}) ` }));
        if (!i.d) li.append(elemento('button', { type: 'button', textContent: 'Baixar', onclick: () => baixar(caminho) }));
        li.dataset.nome = i.n;
        return li;
      }));
      const corte = m.cortado ? ` · busca cortada: ${MOTIVOS_CORTE[m.cortado] ?? m.cortado}` : '';
      estadoBusca.textContent = `${itens.length} resultado(s) em ${m.p}${corte}`;
      if (m.cortado) estadoBusca.dataset.cortado = m.cortado;
    } catch (e) {
      if (r !== pedidoBusca) return;
      estadoBusca.textContent = e.message;
      estadoBusca.className = 'erro';
    }
  });

  // --- Session --------------------------------------------------------------------------------
  c.addEventListener('controle', (e) => {
    const m = e.detail;
    aoControleDownload(m);
    if (m.t === 'info' && !areaConhecida) area.value = /windows/i.test(m.os ?? '') ? AREA_WINDOWS : AREA_OUTROS;
  });

  c.addEventListener('fim', () => {
    for (const d of downloads.values()) d.item.definir('interrompido', 'a sessão terminou');
    downloads.clear();
    // Another session may reach another computer: nothing of this one's folders stays clickable.
    corpo.replaceChildren();
    resultados.replaceChildren();
    estadoBusca.hidden = true;
    rotuloPasta.textContent = '';
    delete rotuloPasta.dataset.caminho;
    atual = null;
    pedidoLista = 0;
    pedidoBusca = 0;
    habilitarPasta();
  });

  return { baixar, baixarPasta, enviarParaArea };
}

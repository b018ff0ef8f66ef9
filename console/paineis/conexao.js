// Connection form, the state in the header and the reason of the last end or failure.
export function montar(c) {
  const $ = (id) => document.getElementById(id);
  const estado = $('estado');
  const aviso = $('aviso-conexao');

  const params = new URLSearchParams(location.search);
  $('broker').value = params.get('broker') || `ws://${location.hostname || '127.0.0.1'}:9001`;

  c.addEventListener('estado', (e) => {
    const { texto, classe, aviso: motivo } = e.detail;
    estado.textContent = texto;
    estado.className = 'estado ' + classe;
    aviso.textContent = motivo;
    aviso.className = 'aviso ' + classe;
    aviso.hidden = !motivo;
    $('conectar').disabled = c.fase !== 'livre';
    $('desconectar').disabled = c.fase !== 'aberta';
  });

  $('form-conexao').addEventListener('submit', (ev) => {
    ev.preventDefault();
    c.conectar({
      broker: $('broker').value.trim(), textoConexao: $('texto-conexao').value, senha: $('senha').value,
      nome: $('nome').value.trim(),
    });
  });

  $('desconectar').addEventListener('click', () => {
    $('desconectar').disabled = true;
    c.sair();
  });
}

// Message list: what the page sent and received, and what went wrong.
const LINHAS = 300;

export function montar(c) {
  const log = document.getElementById('log');
  c.addEventListener('log', (e) => {
    const li = document.createElement('li');
    li.textContent = new Date().toLocaleTimeString('pt-BR') + '  ' + e.detail.texto;
    if (e.detail.classe) li.className = e.detail.classe;
    log.append(li);
    while (log.children.length > LINHAS) log.firstChild.remove();
    log.scrollTop = log.scrollHeight;
  });
}

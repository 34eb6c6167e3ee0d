// The page of erphost serve: logs in, lists the screens and draws each
// screen's state (JSON from its worker), turning what the user does into the
// screen script's verbs (set, key, click, select, row, mark, cell, answer...).
'use strict';

const app = { csrf: '', tabs: new Map(), active: 0, host: [] };

function el(tag, attrs, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) {
    if (v === undefined || v === null || v === false) continue;
    if (k === 'class') e.className = v;
    else if (k === 'text') e.textContent = v;
    else if (k.startsWith('on')) e.addEventListener(k.slice(2), v);
    else if (k === 'value') e.value = v;
    else e.setAttribute(k, v === true ? '' : v);
  }
  for (const c of children) if (c) e.append(c);
  return e;
}

// "&Novo" shows as "Novo" with N underlined; "&&" is a plain "&".
function caption(text) {
  const span = el('span');
  const s = String(text || '');
  for (let i = 0; i < s.length; i++) {
    if (s[i] === '&' && i + 1 < s.length) {
      if (s[i + 1] === '&') { span.append('&'); i++; continue; }
      span.append(el('u', { text: s[i + 1] }));
      i++;
      continue;
    }
    span.append(s[i]);
  }
  return span;
}

function quote(text) {
  return '"' + String(text).replace(/\\/g, '\\\\').replace(/"/g, '\\"').replace(/\r?\n/g, '\\n') + '"';
}

async function api(path, body, isForm) {
  const headers = { 'X-CSRF-Token': app.csrf };
  if (!isForm) headers['Content-Type'] = 'application/json';
  const res = await fetch(path, {
    method: 'POST', headers, credentials: 'same-origin',
    body: isForm ? body : JSON.stringify(body || {}),
  });
  const data = await res.json().catch(() => ({ error: 'Resposta inválida do servidor.' }));
  if (res.status === 401 && path !== '/api/login') showLogin();
  if (!res.ok) {
    const error = new Error(data.error || ('Erro ' + res.status));
    error.status = res.status;
    error.retryAfter = Number(res.headers.get('Retry-After')) || 0;
    throw error;
  }
  return data;
}

// ---- log-in ----

function showLogin(message) {
  document.getElementById('main').hidden = true;
  document.getElementById('login').hidden = false;
  document.getElementById('login-error').textContent = message || '';
}

function showMain(info) {
  app.csrf = info.csrf;
  app.host = info.host || [];
  document.getElementById('login').hidden = true;
  document.getElementById('main').hidden = false;
  document.getElementById('who').textContent = 'Usuário ' + info.user + ' · Empresa ' + info.company;
  const list = document.getElementById('screens');
  list.replaceChildren();
  for (const s of info.screens) {
    list.append(el('li', {}, el('button', {
      type: 'button', class: 'screen-link', 'data-export': s.export, text: s.caption,
      onclick: () => openScreen(s.export, s.caption),
    })));
  }
  // a reload or Back comes back to the screens the session keeps, as they were
  for (const t of info.tabs || []) {
    if ([...app.tabs.values()].some((o) => o.id === t.tab)) continue;
    const known = info.screens.find((s) => s.export === t.export);
    const tab = newTab(known ? known.caption : 'Tela', 'screen');
    tab.id = t.tab;
    tab.panel.setAttribute('data-tab', t.tab);
    send(tab, 'state');
  }
  const host = document.getElementById('host-actions');
  host.replaceChildren();
  for (const a of app.host) {
    host.append(el('li', {}, el('button', {
      type: 'button', class: 'screen-link', 'data-action': a.name, text: a.caption,
      onclick: () => openHostAction(a),
    })));
  }
}

async function login(ev) {
  ev.preventDefault();
  const button = document.getElementById('login-submit');
  button.disabled = true;
  document.getElementById('login-error').textContent = '';
  const body = {
    user: document.getElementById('login-user').value,
    password: document.getElementById('login-password').value,
    company: document.getElementById('login-company').value,
  };
  try {
    // A server busy with other log-ins (503) asks for a moment: asked again
    // by itself a few times; a refusal for failures (429) is the user's to wait.
    let info = null;
    for (let attempt = 0; !info; ++attempt) {
      try {
        info = await api('/api/login', body);
      } catch (e) {
        if (e.status !== 503 || attempt >= 4) throw e;
        await new Promise((done) => setTimeout(done, 1000 * Math.max(1, e.retryAfter)));
      }
    }
    document.getElementById('login-password').value = '';
    showMain(info);
  } catch (e) {
    document.getElementById('login-error').textContent = e.message;
  } finally {
    button.disabled = false;
  }
}

// ---- tabs ----

function newTab(title, kind) {
  const key = 'k' + Math.random().toString(36).slice(2);
  const tab = { key, id: 0, title, kind, queue: Promise.resolve(), state: null, files: [] };
  tab.button = el('div', { class: 'tab', role: 'tab', 'data-key': key },
    el('span', { class: 'tab-title', text: title, onclick: () => activate(key) }),
    el('button', { type: 'button', class: 'tab-close', title: 'Fechar', text: '×', onclick: () => closeTab(key) }));
  tab.panel = el('div', { class: 'tabpanel', 'data-key': key });
  document.getElementById('tabs').append(tab.button);
  document.getElementById('panels').append(tab.panel);
  app.tabs.set(key, tab);
  activate(key);
  return tab;
}

function activate(key) {
  app.active = key;
  for (const [k, t] of app.tabs) {
    t.button.classList.toggle('active', k === key);
    t.panel.hidden = k !== key;
  }
}

async function closeTab(key) {
  const tab = app.tabs.get(key);
  if (!tab) return;
  app.tabs.delete(key);
  tab.button.remove();
  tab.panel.remove();
  if (tab.id && !tab.ended) api('/api/close', { tab: tab.id }).catch(() => {});
  const rest = [...app.tabs.keys()];
  if (rest.length) activate(rest[rest.length - 1]);
}

async function openScreen(exportName, title) {
  const tab = newTab(title, 'screen');
  tab.panel.append(el('div', { class: 'loading', text: 'Abrindo ' + title + '…' }));
  try {
    const reply = await api('/api/open', { export: exportName });
    tab.id = reply.tab;
    tab.panel.setAttribute('data-tab', reply.tab);
    show(tab, reply);
  } catch (e) {
    tab.panel.replaceChildren(el('div', { class: 'ended', text: e.message }));
  }
}

// Actions of a tab run one after the other, in the order the user gave them.
function send(tab, line) {
  tab.queue = tab.queue.then(async () => {
    if (tab.ended) return;
    try {
      show(tab, await api('/api/act', { tab: tab.id, line }));
    } catch (e) {
      if (e.status === 404) endTab(tab, 'A tela desta aba não existe mais no servidor: ela foi encerrada ou o servidor foi reiniciado.');
      else if (e.status === 401) {
        for (const t of app.tabs.values()) {
          if (!t.ended && t.kind === 'screen') endTab(t, 'A sessão terminou: o servidor foi reiniciado ou ela ficou parada tempo demais.');
        }
      } else status(tab, e.message);
    }
  });
  return tab.queue;
}

function status(tab, text) {
  const bar = tab.panel.querySelector('.refused');
  if (bar) bar.textContent = text;
}

// The files of the configured output folders, offered for download.
function outputLinks(box, outputs) {
  for (const o of outputs || []) {
    for (const f of o.files) {
      box.append(el('a', {
        class: 'file output', href: '/api/file?output=' + o.index + '&path=' + encodeURIComponent(f.path),
        download: f.path.split('/').pop(), text: o.folder + '/' + f.path + ' (' + f.size + ' bytes)',
      }));
    }
  }
}

async function refreshFiles(tab) {
  try {
    const res = await fetch('/api/files?tab=' + tab.id, { credentials: 'same-origin' });
    if (!res.ok) return;
    const data = await res.json();
    const box = tab.panel.querySelector('.files');
    if (!box) return;
    box.replaceChildren(el('h3', { text: 'Arquivos da tela' }));
    for (const f of data.files) {
      box.append(el('a', {
        class: 'file', href: '/api/file?tab=' + tab.id + '&path=' + encodeURIComponent(f.path),
        download: f.path.split('/').pop(), text: f.path + ' (' + f.size + ' bytes)',
      }));
    }
    outputLinks(box, data.outputs);
  } catch (e) { /* the list shows again after the next action */ }
}

// A tab whose screen is gone says so in the tab itself, in plain words,
// and closes on OK.
function endTab(tab, reason) {
  tab.ended = true;
  const closed = reason === 'A tela foi fechada.';
  const box = el('div', { class: 'ended', role: 'alertdialog' },
    el('div', { class: 'ended-reason', text: reason || 'A tela foi encerrada.' }),
    closed ? null : el('div', { class: 'ended-advice', text:
      'O que foi gravado antes disso continua gravado; o que foi digitado desde a última gravação se perdeu. ' +
      'Abra a tela de novo pelo menu para continuar.' }),
    el('button', { type: 'button', class: 'button default', 'data-answer': 'OK', text: 'OK', onclick: () => closeTab(tab.key) }));
  tab.panel.replaceChildren(box);
  tab.button.classList.add('ended');
  const ok = box.querySelector('button');
  if (app.active === tab.key) ok.focus();
}

function show(tab, reply) {
  if (reply.ended) {
    endTab(tab, reply.message);
    return;
  }
  tab.state = reply.state;
  render(tab);
  refreshFiles(tab);
}

// Whether a screen holds what a reload must not drop unasked: an editor
// open over its list, or text typed and not yet sent.
function unsaved(tab) {
  if (tab.kind !== 'screen' || tab.ended || !tab.state) return false;
  if ((tab.state.forms || []).length > 1) return true;
  return [...tab.panel.querySelectorAll('input, textarea')].some((e) =>
    e.dataset.original !== undefined && e.value !== e.dataset.original);
}

// ---- drawing a state ----

// What the user was typing where the page had the focus: a redraw that
// comes back with the focus on the same control keeps it, never drops it.
function typing(tab) {
  const e = document.activeElement;
  if (!e || !tab.panel.contains(e)) return null;
  const control = e.closest('[data-name]');
  const form = e.closest('[data-form]');
  if (!control || !form) return null;
  const text = e.tagName === 'TEXTAREA' || (e.tagName === 'INPUT' && (e.type === 'text' || e.type === 'password'));
  return {
    form: form.getAttribute('data-form'), name: control.getAttribute('data-name'),
    typed: text && e.value !== e.dataset.original, value: e.value,
    start: text ? e.selectionStart : null, end: text ? e.selectionEnd : null,
  };
}

function render(tab) {
  const state = tab.state;
  const before = typing(tab);
  const oldScroll = new Map();
  for (const box of tab.panel.querySelectorAll('[data-scroll]')) oldScroll.set(box.getAttribute('data-scroll'), box.scrollTop);
  const view = el('div', { class: 'screen' });
  const forms = state.forms || [];
  let depth = 0;
  forms.forEach((form, i) => {
    const isActive = form.name === state.active;
    const f = drawForm(tab, form, isActive);
    // what is not the topmost form takes neither the focus nor the mouse
    if (!isActive || state.dialog) f.inert = true;
    if (form.modal && i > 0) {
      // each modal form over the one under it, a step lower, opaque
      depth++;
      const back = el('div', { class: 'backdrop', 'data-depth': depth }, f);
      back.style.zIndex = String(10 + depth);
      back.style.paddingTop = (30 + 26 * (depth - 1)) + 'px';
      view.append(back);
    } else view.append(f);
  });
  if (state.dialog) {
    const back = el('div', { class: 'backdrop dialog-backdrop' }, drawDialog(tab, state.dialog));
    back.style.zIndex = String(11 + depth);
    view.append(back);
  }
  const log = el('div', { class: 'log' });
  for (const line of state.log || []) log.append(el('div', { text: line }));
  tab.log = tab.log || [];
  tab.log.push(...(state.log || []));
  tab.log = tab.log.slice(-200);
  const history = el('details', { class: 'history' }, el('summary', { text: 'Mensagens' }));
  for (const line of tab.log) history.append(el('div', { text: line }));
  tab.panel.replaceChildren(view,
    el('div', { class: 'refused', role: 'status', text: state.refused || '' }),
    history, el('div', { class: 'files' }));
  for (const box of tab.panel.querySelectorAll('[data-scroll]')) {
    const v = oldScroll.get(box.getAttribute('data-scroll'));
    if (v) box.scrollTop = v;
  }
  if (tab.panel.hidden) return;
  if (!state.dialog) {
    const focused = tab.panel.querySelector('.form.active [data-focused] input, .form.active [data-focused] textarea, ' +
      '.form.active [data-focused] select, .form.active input[data-focused], .form.active textarea[data-focused], ' +
      '.form.active select[data-focused], .form.active button[data-focused], .form.active table[data-focused]');
    if (focused && placeFocus(focused)) {
      const control = focused.closest('[data-name]');
      const same = before && control && before.name === control.getAttribute('data-name') &&
        before.form === state.active;
      if (same && 'value' in focused && !focused.readOnly && focused.tagName !== 'SELECT') {
        if (before.typed) focused.value = before.value;
        if (before.start !== null) focused.setSelectionRange(before.start, before.end);
      } else if (!same) selectText(focused);
    } else {
      // a control the page draws nothing to focus: the form holds the focus,
      // never the page behind it
      const form = tab.panel.querySelector('.form.active');
      if (form) placeFocus(form);
    }
  } else {
    const first = tab.panel.querySelector('.dialog input, .dialog button.default, .dialog button');
    if (first) placeFocus(first);
  }
}

// The page's own focus moves are not a user's click into a control.
function placeFocus(e) {
  app.placing = true;
  try { e.focus({ preventScroll: true }); } finally { app.placing = false; }
  return document.activeElement === e;
}

// An edit entered takes what is typed in place of its text, as the desktop's do.
function selectText(e) {
  if (e.tagName === 'TEXTAREA' || (e.tagName === 'INPUT' && (e.type === 'text' || e.type === 'password'))) {
    if (!e.readOnly) e.select();
  }
}

function drawForm(tab, form, isActive) {
  const box = el('div', {
    class: 'form' + (form.modal ? ' modal' : '') + (isActive ? ' active' : ' inactive'),
    'data-form': form.name, 'data-class': form.class,
  });
  box.append(el('div', { class: 'caption', text: form.caption || form.name }));
  // A form that carries its size keeps its width (never past the page's).
  if (form.width > 0) box.style.width = form.width + 'px';
  const body = el('div', { class: 'client' });
  form.names = new Set();
  form.labelled = new Set();
  const walk = (list) => {
    for (const c of list || []) {
      form.names.add(c.name);
      if (c.kind === 'label' && c.for) form.labelled.add(c.for);
      walk(c.children);
    }
  };
  walk(form.controls);
  drawChildren(tab, form, form.controls || [], body);
  box.append(body);
  if (form.document) {
    const href = '/api/file?tab=' + tab.id + '&path=' + encodeURIComponent(form.document);
    box.append(el('div', { class: 'document' },
      el('a', { class: 'pdf-link', href, download: form.document, text: 'Baixar o PDF' }),
      el('iframe', { class: 'pdf', src: href + '&view=1', title: 'Relatório' })));
  }
  if (isActive) {
    box.tabIndex = -1;
    box.addEventListener('keydown', (ev) => formKey(tab, ev));
    box.addEventListener('focusin', (ev) => enteredByUser(tab, form, ev));
  }
  return box;
}

// A click into another control moves the screen's focus there first (its
// OnExit and the new one's OnEnter), as the desktop does before the click
// acts; an edit entered so selects its text.
function enteredByUser(tab, form, ev) {
  if (app.placing) return;
  const e = ev.target;
  const control = e.closest('[data-name]');
  if (!control || e.tagName === 'BUTTON' || e.type === 'checkbox' || e.type === 'radio') return;
  if (e.disabled || e.readOnly || control.classList.contains('disabled')) return;
  if (control.closest('table.grid') && e.tagName !== 'TABLE') return;
  selectText(e);
  // the mouse's release would put the caret back where it was pressed
  if (e.tagName === 'INPUT') e.addEventListener('mouseup', (up) => up.preventDefault(), { once: true });
  const name = control.getAttribute('data-name');
  if (!control.hasAttribute('data-focused') && !e.closest('[data-focused]')) send(tab, 'focus ' + name);
}

// The id a control's element takes, for the label that names it.
function controlId(tab, form, name) {
  return tab.key + '-' + form.name + '-' + name;
}

// Controls the screen laid on lines: each line a row that wraps, each label
// with its control and what stands beside it as one piece that never splits
// from its label.
function drawLines(tab, form, controls) {
  const box = el('div', { class: 'lines' });
  let line = null;
  let number = null;
  const pieces = new Map();
  const sorted = [...controls].sort((a, b) => a.line - b.line || a.order - b.order);
  for (const c of sorted) {
    // A label whose control is hidden goes with it.
    if (c.kind === 'label' && c.for && !form.names.has(c.for)) continue;
    const node = drawControl(tab, form, c);
    if (!node) continue;
    if (c.line !== number) {
      number = c.line;
      line = el('div', { class: 'line', 'data-line': number });
      box.append(line);
      pieces.clear();
    }
    const key = c.beside || c.name;
    let piece = pieces.get(key);
    if (!piece) {
      piece = el('div', { class: 'piece', 'data-piece': key });
      pieces.set(key, piece);
      line.append(piece);
    }
    if (c.align === 'client' || c.kind === 'grid' || c.kind === 'gridsuite') piece.classList.add('wide');
    piece.append(node);
  }
  return box;
}

// Controls aligned to the edges stack around the ones that fill or flow.
function drawChildren(tab, form, all, into) {
  const lined = all.filter((c) => c.line > 0);
  const controls = all.filter((c) => !(c.line > 0));
  // Where every control not aligned to an edge carries its place and size,
  // they stand where the screen put them; else they flow in their order.
  const placed = controls.filter((c) => c.align === 'none' || !c.align);
  const geometry = placed.length > 1 && placed.every((c) => c.width > 0 && c.height > 0) &&
    placed.some((c) => c.left > 0 || c.top > 0);
  const flow = el('div', { class: geometry ? 'placed' : 'flow' });
  if (geometry) {
    flow.style.width = Math.max(...placed.map((c) => c.left + c.width)) + 'px';
    flow.style.height = Math.max(...placed.map((c) => c.top + c.height)) + 'px';
  }
  const bottom = [];
  // A label goes right before the control it names.
  const ordered = controls.filter((c) => !(c.kind === 'label' && c.for && controls.some((o) => o.name === c.for)));
  for (const label of controls.filter((c) => !ordered.includes(c))) {
    ordered.splice(ordered.findIndex((o) => o.name === label.for), 0, label);
  }
  for (const c of ordered) {
    const node = drawControl(tab, form, c);
    if (!node) continue;
    if (c.align === 'top') into.append(node);
    else if (c.align === 'bottom') bottom.push(node);
    else if (c.align === 'client' && geometry) { node.classList.add('fill'); bottom.unshift(node); }
    else if (c.align === 'client') { node.classList.add('fill'); flow.append(node); }
    else if (geometry) {
      node.classList.add('at');
      Object.assign(node.style, { left: c.left + 'px', top: c.top + 'px', width: c.width + 'px', height: c.height + 'px' });
      flow.append(node);
    } else flow.append(node);
  }
  if (lined.length) into.append(drawLines(tab, form, lined));
  if (flow.childNodes.length || !lined.length) into.append(flow);
  for (const b of bottom) into.append(b);
}

// The font a control carries beside the default one (8 points, which the
// page draws at its own 13px).
function applyFont(node, font) {
  if (!font) return;
  if (font.name && font.name !== 'MS Sans Serif') node.style.fontFamily = '"' + font.name + '", "DejaVu Sans", sans-serif';
  if (font.size && font.size !== 8) node.style.fontSize = Math.round(font.size * 13 / 8) + 'px';
  if (font.color) node.style.color = font.color;
  if (font.bold) node.style.fontWeight = 'bold';
  if (font.italic) node.style.fontStyle = 'italic';
  const lines = [font.underline ? 'underline' : '', font.strike ? 'line-through' : ''].filter(Boolean);
  if (lines.length) node.style.textDecoration = lines.join(' ');
}

function common(node, c) {
  node.setAttribute('data-name', c.name);
  node.setAttribute('data-kind', c.kind);
  node.setAttribute('data-class', c.class);
  if (c.color) node.style.backgroundColor = c.color;
  applyFont(node, c.font);
  if (c.focused) node.setAttribute('data-focused', '');
  if (c.hint) node.title = c.hint;
  if (!c.enabled) node.classList.add('disabled');
  return node;
}

// A mask's picture as the user reads it: "!99/99/9999;1; " is "__/__/____".
function maskPattern(mask) {
  const picture = mask.split(';')[0];
  let out = '';
  for (let i = 0; i < picture.length; i++) {
    const ch = picture[i];
    if (ch === '\\') { out += picture[++i] || ''; continue; }
    if ('!<>'.includes(ch)) continue;
    out += '09#LlAaCc'.includes(ch) ? '_' : ch;
  }
  return out;
}

// A masked edit holding only its literals and blanks ("  /  /    ") is empty:
// what the user types does not land after them.
function maskedText(c) {
  const text = c.text || '';
  if (!c.mask || !text) return text;
  const literals = maskPattern(c.mask).replace(/_/g, '');
  return [...text].every((ch) => ch === ' ' || ch === '_' || literals.includes(ch)) ? '' : text;
}

function drawControl(tab, form, c) {
  const kind = c.kind;
  const disabled = !c.enabled;
  let node;
  const commit = (value) => send(tab, 'set ' + c.name + ' ' + quote(value));
  const id = controlId(tab, form, c.name);
  // A control a label names takes that label's text as its name, else its own.
  const named = form.labelled.has(c.name) ? null : c.name;
  if (kind === 'label' && c.for) {
    node = el('label', { class: 'label', for: controlId(tab, form, c.for) }, caption(c.caption || c.text || ''));
  } else if (kind === 'label') {
    node = el('span', { class: 'label' }, caption(c.caption || c.text || ''));
  } else if (kind === 'edit' || kind === 'date' || kind === 'number') {
    const input = el('input', {
      type: c.password ? 'password' : 'text', class: 'edit ' + kind, disabled,
      readonly: c.readOnly, placeholder: c.mask ? maskPattern(c.mask) : (c.password ? (c.text || '') : null),
      value: c.password ? '' : maskedText(c), 'aria-label': named, id,
    });
    input.dataset.original = input.value;
    // a read-only box shows a name or a sum: as wide as its text, never cut
    if (c.readOnly && (c.text || '').length > 12) input.style.width = Math.min(c.text.length + 2, 64) + 'ch';
    input.addEventListener('change', () => { if (input.value !== input.dataset.original) commit(input.value); });
    node = input;
  } else if (kind === 'memo') {
    const area = el('textarea', { class: 'memo', disabled, readonly: c.readOnly, 'aria-label': named, id });
    area.value = c.text || '';
    area.addEventListener('change', () => commit(area.value));
    node = area;
  } else if (kind === 'button') {
    node = el('button', {
      type: 'button', class: 'button', disabled,
      onclick: (ev) => { if (ev.detail <= 1) send(tab, 'click ' + c.name); },
    }, caption(c.caption || c.hint || '…'));
  } else if (kind === 'check' || kind === 'radio') {
    const input = el('input', { type: kind === 'check' ? 'checkbox' : 'radio', disabled, id });
    input.checked = !!c.checked;
    input.addEventListener('click', (ev) => { ev.preventDefault(); send(tab, 'click ' + c.name); });
    node = el('label', { class: 'check' }, input, caption(c.caption || ''));
  } else if (kind === 'radiogroup') {
    node = el('fieldset', { class: 'group radiogroup' }, el('legend', {}, caption(c.caption || '')));
    (c.items || []).forEach((item, i) => {
      const input = el('input', { type: 'radio', name: tab.key + form.name + c.name, disabled });
      input.checked = i === c.itemIndex;
      input.addEventListener('click', (ev) => { ev.preventDefault(); send(tab, 'select ' + c.name + ' ' + quote(item)); });
      node.append(el('label', { class: 'check' }, input, caption(item)));
    });
  } else if (kind === 'combo' || kind === 'list') {
    const select = el('select', { class: kind, disabled, size: kind === 'list' ? 6 : null, 'aria-label': named, id });
    if (c.itemIndex < 0 || c.itemIndex === undefined) select.append(el('option', { value: '', text: c.text || '' }));
    (c.items || []).forEach((item, i) => {
      const o = el('option', { value: String(i), text: item });
      if (i === c.itemIndex) o.selected = true;
      select.append(o);
    });
    select.addEventListener('change', () => {
      const i = Number(select.value);
      if (select.value !== '') send(tab, 'select ' + c.name + ' ' + quote(c.items[i]));
    });
    node = select;
  } else if (kind === 'lookup') {
    const select = el('select', { class: 'lookup', disabled, 'aria-label': named, id });
    select.append(el('option', { value: '', text: c.text || c.caption || '' }));
    (c.items || []).forEach((item, i) => select.append(el('option', { value: String(i + 1), text: item })));
    select.addEventListener('change', () => { if (select.value) send(tab, 'row ' + c.name + ' ' + select.value); });
    node = select;
  } else if (kind === 'listview') {
    const table = el('table', { class: 'grid' });
    table.append(el('tr', {}, ...(c.columns || []).map((t) => el('th', { text: t }))));
    (c.items || []).forEach((item, i) => {
      const tr = el('tr', { class: i === c.itemIndex ? 'current' : '', onclick: () => send(tab, 'row ' + c.name + ' ' + (i + 1)) },
        ...item.cells.map((t) => el('td', { text: t })));
      table.append(tr);
    });
    node = el('div', { class: 'gridbox', 'data-scroll': form.name + '.' + c.name }, table);
  } else if (kind === 'grid') {
    node = drawGrid(tab, form, c);
  } else if (kind === 'pages') {
    node = el('div', { class: 'pages' });
    const bar = el('div', { class: 'page-tabs', role: 'tablist' });
    for (const t of c.tabs || []) {
      bar.append(el('button', {
        type: 'button', class: 'page-tab' + (t.name === c.activePage ? ' active' : ''), role: 'tab',
        'data-page': t.name, disabled: !t.enabled || disabled,
        onclick: () => send(tab, 'select ' + c.name + ' ' + quote(t.caption || t.name)),
      }, caption(t.caption || t.name)));
    }
    node.append(bar);
    const page = el('div', { class: 'page-body' });
    drawChildren(tab, form, c.children || [], page);
    node.append(page);
    return common(node, c);
  } else if (kind === 'toolbar') {
    node = el('div', { class: 'toolbar', role: 'toolbar' });
    for (const child of c.children || []) {
      const b = drawControl(tab, form, child);
      if (b) node.append(b);
    }
    return common(node, c);
  } else if (kind === 'group') {
    node = el('fieldset', { class: 'group' }, el('legend', {}, caption(c.caption || '')));
    drawChildren(tab, form, c.children || [], node);
    return common(node, c);
  } else if (kind === 'status') {
    node = el('div', { class: 'statusbar', text: c.text || c.caption || '' });
  } else if (kind === 'progress') {
    node = el('progress', { max: 100, value: c.text || 0 });
  } else if (kind === 'separator') {
    node = el('span', { class: 'separator' });
  } else if (kind === 'bevel') {
    // A bevel is a sunken line where it is thin, else a sunken box.
    const shape = c.width > 0 && c.width <= 4 && c.height > 4 ? 'vline'
      : c.height > 4 && c.width > 4 ? 'box' : 'hline';
    node = el('div', { class: 'bevel ' + shape, 'aria-hidden': 'true' });
    if (shape === 'box') { node.style.width = c.width + 'px'; node.style.height = c.height + 'px'; }
    if (shape === 'vline') node.style.height = c.height + 'px';
  } else if (kind === 'image') {
    if (!c.picture) return null;
    const src = '/api/file?tab=' + tab.id + '&path=' + encodeURIComponent(c.picture) + '&view=1';
    node = el('img', { class: 'image' + (c.stretch ? ' stretch' : '') + (c.center ? ' center' : ''), src, alt: c.hint || c.name });
    if (c.width > 0) node.style.width = c.width + 'px';
    if (c.height > 0) node.style.height = c.height + 'px';
  } else {
    // panels, pages, the grid suite and whatever holds other controls
    node = el('div', { class: kind === 'page' ? 'page' : 'panel' });
    if (c.caption && kind === 'panel' && !(c.children || []).length) node.append(el('span', { class: 'label' }, caption(c.caption)));
    drawChildren(tab, form, c.children || [], node);
    return common(node, c);
  }
  if (c.popup && form.menus && form.menus[c.popup]) {
    node.addEventListener('contextmenu', (ev) => { ev.preventDefault(); popupMenu(tab, form.menus[c.popup], ev); });
  }
  return common(node, c);
}

function popupMenu(tab, items, ev) {
  document.querySelectorAll('.popup').forEach((p) => p.remove());
  const menu = el('div', { class: 'popup', role: 'menu' });
  const add = (list, into) => {
    for (const m of list) {
      if (m.caption === '-') { into.append(el('hr')); continue; }
      into.append(el('button', {
        type: 'button', role: 'menuitem', 'data-menu': m.name, disabled: !m.enabled,
        onclick: () => { menu.remove(); send(tab, 'menu ' + m.name); },
      }, caption(m.caption), m.shortcut ? el('span', { class: 'shortcut', text: m.shortcut }) : null));
      if (m.items) add(m.items, into);
    }
  };
  add(items, menu);
  menu.style.left = ev.pageX + 'px';
  menu.style.top = ev.pageY + 'px';
  document.body.append(menu);
  setTimeout(() => document.addEventListener('click', () => menu.remove(), { once: true }), 0);
}

function drawGrid(tab, form, c) {
  const g = c.grid;
  const table = el('table', { class: 'grid', tabindex: 0 });
  const extra = g.master ? 1 : 0;
  const span = g.columns.length + extra;
  // A banded view: a row of band captions over the columns each band holds;
  // both header rows stay in view together as the rows scroll.
  const heads = g.bands && g.titles !== false ? el('thead', { class: 'banded' }) : table;
  if (heads !== table) table.append(heads);
  if (g.bands && g.titles !== false) {
    const bandRow = el('tr', { class: 'bands' });
    if (g.master) bandRow.append(el('th', { class: 'expander' }));
    for (let i = 0; i < g.columns.length;) {
      const band = g.columns[i].band;
      let n = 1;
      while (i + n < g.columns.length && g.columns[i + n].band === band) n++;
      const info = g.bands[band] || {};
      bandRow.append(el('th', { class: 'band', colspan: n, 'data-band': band, text: info.caption || '' }));
      i += n;
    }
    heads.append(bandRow);
  }
  const head = el('tr', { class: 'titles' });
  if (g.master) head.append(el('th', { class: 'expander' }));
  for (const col of g.columns) {
    head.append(el('th', {
      text: col.title, 'data-field': col.field,
      onclick: () => send(tab, 'title ' + c.name + ' ' + quote(col.field || col.title)),
    }));
  }
  if (g.titles !== false) heads.append(head);
  if (g.newItemRow) {
    table.append(el('tr', { class: 'new-item-row' },
      el('td', { colspan: g.columns.length + (g.master ? 1 : 0), text: g.newItemRow, onclick: () => send(tab, 'newrow ' + c.name) })));
  }
  const columnRef = (col) => quote(col.field || col.title);
  // the editors of the current row's cells, by column
  const editors = new Map();
  for (const row of g.rows) {
    if (row.group) { table.append(groupLine(tab, c, g, row)); continue; }
    const tr = el('tr', { 'data-row': row.n, class: (row.current ? 'current' : '') + (row.marked ? ' marked' : '') });
    if (g.master) {
      tr.append(el('td', { class: 'expander' }, el('button', {
        type: 'button', text: row.current && g.expanded ? '−' : '+',
        onclick: (ev) => { ev.stopPropagation(); send(tab, (row.current && g.expanded ? 'collapse ' : 'expand ') + c.name + ' ' + row.n); },
      })));
    }
    g.columns.forEach((col, i) => {
      const td = el('td', { class: 'cell ' + col.kind + ' ' + col.align, 'data-field': col.field, text: row.cells[i] });
      if (col.color && !row.current) td.style.backgroundColor = col.color;
      const st = row.styles && row.styles[i];
      if (st && !row.marked) {
        if (st.color) td.style.backgroundColor = st.color;
        if (st.fontColor) td.style.color = st.fontColor;
        if (st.bold) td.style.fontWeight = 'bold';
        if (st.italic) td.style.fontStyle = 'italic';
      }
      if (row.current && !col.readOnly && c.enabled) {
        if (col.kind === 'check') {
          td.addEventListener('click', (ev) => { ev.stopPropagation(); send(tab, 'cellclick ' + c.name + ' ' + columnRef(col)); });
        } else if (col.kind === 'button') {
          td.append(el('button', { type: 'button', class: 'cell-button', text: '…',
            onclick: (ev) => { ev.stopPropagation(); send(tab, 'cellbutton ' + c.name + ' ' + columnRef(col)); } }));
        }
        if (col.kind !== 'check') td.addEventListener('dblclick', (ev) => { ev.stopPropagation(); editCell(tab, c, col, td, row.cells[i]); });
        if (col.kind === 'text' || col.kind === 'button') editors.set(col.index, (typed) => editCell(tab, c, col, td, row.cells[i], typed));
      }
      tr.append(td);
    });
    tr.addEventListener('click', (ev) => {
      if (ev.ctrlKey && g.multiSelect) send(tab, 'mark ' + c.name + ' ' + row.n);
      else if (!row.current) send(tab, 'row ' + c.name + ' ' + row.n);
    });
    tr.addEventListener('dblclick', () => { if (row.current) send(tab, 'dblclick ' + c.name); });
    table.append(tr);
  }
  // The footer's sums under their columns.
  if (g.columns.some((col) => col.footer)) {
    const foot = el('tr', { class: 'footer-row' });
    if (g.master) foot.append(el('td', { class: 'expander' }));
    for (const col of g.columns) foot.append(el('td', { class: 'footer-cell ' + col.align, 'data-field': col.field, text: col.footer || '' }));
    table.append(el('tfoot', {}, foot));
  }
  const box = el('div', { class: 'gridbox' }, table);
  const pager = el('div', { class: 'pager' });
  // A grouped grid's window counts its lines, group lines too.
  const total = g.grouped ? g.lineCount : g.rowCount;
  const last = g.first + g.rows.length - 1;
  pager.append(el('span', {
    text: !g.rowCount ? 'Nenhuma linha'
      : g.grouped ? 'Linhas ' + g.first + '–' + last + ' de ' + total + ' (' + g.rowCount + ' registros)'
        : 'Linhas ' + g.first + '–' + last + ' de ' + total,
  }));
  if (total > g.rows.length) {
    const go = (first) => send(tab, 'window ' + c.name + ' ' + Math.max(1, Math.min(first, total)));
    pager.append(el('button', { type: 'button', class: 'page-up', text: '▲', onclick: () => go(g.first - g.rows.length) }));
    pager.append(el('button', { type: 'button', class: 'page-down', text: '▼', onclick: () => go(g.first + g.rows.length) }));
    box.addEventListener('wheel', (ev) => {
      if (box.scrollTop + box.clientHeight >= box.scrollHeight - 2 && ev.deltaY > 0 && last < total) go(g.first + 20);
      else if (box.scrollTop === 0 && ev.deltaY < 0 && g.first > 1) go(g.first - 20);
    }, { passive: true });
  }
  if (g.footer && !g.columns.some((col) => col.footer)) pager.append(el('span', { class: 'footer', text: g.footer }));
  if (c.focused) table.setAttribute('data-focused', '');
  table.addEventListener('keydown', (ev) => {
    if (ev.key === 'ArrowDown' || ev.key === 'ArrowUp' || ev.key === 'ArrowLeft' || ev.key === 'ArrowRight' ||
        ev.key === 'PageDown' || ev.key === 'PageUp' ||
        ev.key === 'Home' || ev.key === 'End' || ev.key === 'Insert' || ev.key === 'Delete' || ev.key === ' ') {
      ev.preventDefault();
      ev.stopPropagation();
      send(tab, 'key ' + keyName(ev));
    } else if (ev.key.length === 1 && !ev.ctrlKey && !ev.altKey && !ev.metaKey && editors.has(g.selectedColumn)) {
      // typing over the selected cell starts its editor with what was typed
      ev.preventDefault();
      ev.stopPropagation();
      editors.get(g.selectedColumn)(ev.key);
    }
  });
  return el('div', { class: 'gridwrap' }, box, pager);
}

// A group's line: its button, caption and row count over the columns up to
// the first one summed, then each summary under its column (after the
// caption when the first column is summed or no column shows the field).
function groupLine(tab, c, g, row) {
  const tr = el('tr', { class: 'group-row', 'data-group': row.group });
  const sums = new Map((row.summaries || []).filter((x) => x.text).map((x) => [x.field, x.text]));
  const firstSum = g.columns.findIndex((col) => sums.has(col.field));
  const head = firstSum > 0 ? firstSum : g.columns.length;
  const under = new Set(g.columns.slice(head).map((col) => col.field));
  const inCaption = [...sums].filter(([field]) => !under.has(field)).map(([, text]) => text);
  const toggle = el('button', {
    type: 'button', class: 'group-toggle', text: row.expanded ? '−' : '+', 'aria-expanded': row.expanded ? 'true' : 'false',
    onclick: (ev) => { ev.stopPropagation(); send(tab, 'group ' + c.name + ' ' + row.group + (row.expanded ? ' collapse' : ' expand')); },
  });
  tr.append(el('td', { class: 'group-caption', colspan: head + (g.master ? 1 : 0) }, toggle,
    ' ' + row.caption + ' (' + row.count + ')' + (inCaption.length ? '   ' + inCaption.join('   ') : '')));
  for (let i = head; i < g.columns.length; i++) {
    const col = g.columns[i];
    tr.append(el('td', { class: 'group-sum ' + col.align, 'data-field': col.field, text: sums.get(col.field) || '' }));
  }
  return tr;
}

// A cell's editor holds what is typed as the grid's own editor does: it goes
// to the screen when the editor is left in any way (Enter, Tab, an arrow, a
// click elsewhere), before whatever the click or key does next; Esc drops it.
function editCell(tab, c, col, td, text, typed) {
  let input;
  if (col.items && col.items.length) {
    input = el('select', {}, ...col.items.map((i) => el('option', { value: i, text: i })));
    input.value = text;
  } else {
    input = el('input', { class: 'cell-editor', value: typed === undefined ? text : typed });
  }
  input.dataset.original = text;
  td.replaceChildren(input);
  if (typed === undefined) {
    input.focus();
  } else {
    placeFocus(input);
    input.setSelectionRange(input.value.length, input.value.length);
  }
  let closed = false;
  const done = (always) => {
    if (closed) return;
    closed = true;
    if (always || input.value !== text) send(tab, 'cell ' + c.name + ' ' + quote(col.field || col.title) + ' ' + quote(input.value));
  };
  input.addEventListener('keydown', (ev) => {
    ev.stopPropagation();
    if (ev.key === 'Escape') { ev.preventDefault(); closed = true; render(tab); }
    // the value first, then the key acts on the grid as the desktop's does
    // (Enter on to the next column, where a line is posted as it is left)
    if (ev.key === 'Enter' || ev.key === 'Tab' ||
        (input.tagName === 'INPUT' && (ev.key === 'ArrowUp' || ev.key === 'ArrowDown'))) {
      ev.preventDefault();
      done(ev.key === 'Enter');
      send(tab, 'key ' + keyName(ev));
    }
  });
  input.addEventListener('blur', () => done(false));
  input.addEventListener('change', () => { if (input.tagName === 'SELECT') done(true); });
}

// The key as the script names it: Tab, Shift+Tab, Enter, Esc, F3, Ctrl+S...
function keyName(ev) {
  const names = { Escape: 'Esc', ArrowDown: 'Down', ArrowUp: 'Up', ArrowLeft: 'Left', ArrowRight: 'Right',
    PageDown: 'PgDn', PageUp: 'PgUp', Delete: 'Del', Insert: 'Ins', ' ': 'Space', Backspace: 'BkSp' };
  let key = names[ev.key] || ev.key;
  if (key.length === 1) key = key.toUpperCase();
  let name = '';
  if (ev.shiftKey && key.length > 1) name += 'Shift+';
  if (ev.ctrlKey) name += 'Ctrl+';
  if (ev.altKey) name += 'Alt+';
  return name + key;
}

// Keys the desktop gives the form: Tab, Enter, Esc, F-keys and shortcuts.
function formKey(tab, ev) {
  const fkey = /^F([1-9]|1[0-2])$/.test(ev.key);
  // on the focused button or check box the arrows move the screen's focus to
  // the next or previous control beside it; other controls keep them
  const owner = ev.target.closest('[data-name]');
  const arrow = ev.key.startsWith('Arrow') && !ev.altKey && owner && owner.hasAttribute('data-focused') &&
    ['button', 'check'].includes(owner.getAttribute('data-kind')) &&
    (ev.target.tagName === 'BUTTON' || ev.target.type === 'checkbox');
  const nav = ev.key === 'Tab' || ev.key === 'Enter' || ev.key === 'Escape' || arrow;
  // Ctrl or Alt with a key is the form's shortcut, except the editing keys
  // of a text box (select all, copy, cut, paste, undo).
  const editing = (ev.target.tagName === 'INPUT' || ev.target.tagName === 'TEXTAREA') && ev.ctrlKey && !ev.altKey &&
    'acvxyz'.includes(ev.key.toLowerCase());
  const shortcut = (ev.ctrlKey || ev.altKey) && ev.key.length === 1 && !editing;
  if (!fkey && !nav && !shortcut) return;
  if (ev.target.tagName === 'TEXTAREA' && ev.key === 'Enter' && !ev.ctrlKey) return;
  ev.preventDefault();
  const target = ev.target;
  const control = target.closest('[data-name]');
  const name = control && control.getAttribute('data-name');
  // A value typed and not yet sent goes first, as the desktop's edit holds it.
  if (name && target.tagName === 'INPUT' && target.type !== 'checkbox' && target.type !== 'radio' &&
      target.value !== target.dataset.original) {
    target.dataset.original = target.value;
    send(tab, 'set ' + name + ' ' + quote(target.value));
  } else if (name && target.tagName === 'TEXTAREA') {
    send(tab, 'set ' + name + ' ' + quote(target.value));
  }
  send(tab, 'key ' + keyName(ev));
}

function drawDialog(tab, d) {
  const box = el('div', { class: 'dialog ' + (d.icon || '').toLowerCase(), role: 'alertdialog', 'data-dialog': d.kind });
  box.append(el('div', { class: 'caption', text: d.caption || 'Korva' }));
  const sign = { warning: '!', error: '×', information: 'i', confirmation: '?' }[(d.icon || '').toLowerCase()];
  box.append(el('div', { class: 'dialog-text' },
    sign ? el('span', { class: 'dialog-icon', 'aria-hidden': 'true', text: sign }) : null,
    el('span', { class: 'dialog-message', text: d.text || '' })));
  const buttons = el('div', { class: 'dialog-buttons' });
  if (d.kind === 'message') {
    for (const b of d.buttons) {
      buttons.append(el('button', {
        type: 'button', class: b === d.default ? 'default' : '', 'data-answer': b,
        onclick: () => send(tab, 'answer ' + b),
      }, b === 'Yes' ? 'Sim' : b === 'No' ? 'Não' : b === 'Cancel' ? 'Cancelar' : b));
    }
  } else if (d.kind === 'input' || d.kind === 'save-file' || d.kind === 'print') {
    const value = d.kind === 'input' ? d.value : (d.value || (d.kind === 'print' ? 'relatorio.pdf' : '')).split(/[\\/]/).pop();
    const input = el('input', { class: 'dialog-input', value, 'aria-label': d.text || d.kind });
    box.append(input);
    const ok = () => send(tab, 'answer OK ' + quote(input.value));
    input.addEventListener('keydown', (ev) => { if (ev.key === 'Enter') { ev.preventDefault(); ok(); } });
    buttons.append(el('button', { type: 'button', class: 'default', 'data-answer': 'OK', text: 'OK', onclick: ok }));
    buttons.append(el('button', { type: 'button', 'data-answer': 'Cancel', text: 'Cancelar', onclick: () => send(tab, 'answer Cancel') }));
  } else if (d.kind === 'open-file') {
    const input = el('input', { type: 'file', class: 'dialog-file', 'aria-label': 'Arquivo' });
    box.append(input);
    buttons.append(el('button', {
      type: 'button', class: 'default', 'data-answer': 'OK', text: 'Abrir',
      onclick: async () => {
        if (!input.files.length) return;
        const form = new FormData();
        form.append('file', input.files[0]);
        try {
          const up = await api('/api/upload?tab=' + tab.id, form, true);
          send(tab, 'answer OK ' + quote(up.path));
        } catch (e) { status(tab, e.message); }
      },
    }));
    buttons.append(el('button', { type: 'button', 'data-answer': 'Cancel', text: 'Cancelar', onclick: () => send(tab, 'answer Cancel') }));
  }
  box.append(buttons);
  box.addEventListener('keydown', (ev) => {
    if (ev.key !== 'Escape') return;
    ev.preventDefault();
    ev.stopPropagation();
    const answers = d.kind === 'message' ? d.buttons : ['OK', 'Cancel'];
    const result = ['Cancel', 'No', 'Abort', 'Ignore'].find((b) => answers.includes(b)) ||
      (answers.length === 1 ? answers[0] : null);
    if (result) send(tab, 'answer ' + result);
  });
  return box;
}

// ---- the host's routine screens ----

// A field that offers rows to pick: ticks in a table (several) or a list (one).
function choiceField(f, rows) {
  if (f.many) {
    const table = el('table', { class: 'grid host-choices', 'data-choices': f.name });
    table.append(el('tr', {}, el('th', { text: '' }), ...f.columns.map((t) => el('th', { text: t }))));
    for (const r of rows) {
      const tick = el('input', { type: 'checkbox', value: r.value, 'aria-label': r.cells.join(' ') });
      const tr = el('tr', { 'data-value': r.value }, el('td', {}, tick), ...r.cells.map((t, i) =>
        el('td', { class: f.columns[i] === 'Valor' ? 'right' : '', text: t })));
      tr.addEventListener('click', (ev) => { if (ev.target !== tick) tick.checked = !tick.checked; });
      table.append(tr);
    }
    if (!rows.length) table.append(el('tr', {}, el('td', { colspan: f.columns.length + 1, text: 'Nenhum título.' })));
    return el('fieldset', { class: 'group host-field-many' }, el('legend', { text: f.label }),
      el('div', { class: 'gridbox' }, table));
  }
  const select = el('select', { name: f.name, 'data-choices': f.name },
    el('option', { value: '', text: '(escolha)' }),
    ...rows.map((r) => el('option', { value: r.value, text: r.cells.filter(Boolean).join(' · ') })));
  return el('label', { class: 'host-field' }, f.label + ' ', select);
}

async function openHostAction(a) {
  const tab = newTab(a.caption, 'host');
  const form = el('form', { class: 'form active host-form', 'data-action': a.name });
  form.append(el('div', { class: 'caption', text: a.caption }));
  let choices = {};
  if (a.fields.some((f) => f.choices)) {
    try {
      const res = await fetch('/api/host/choices?action=' + encodeURIComponent(a.name), { credentials: 'same-origin' });
      if (res.ok) choices = await res.json();
    } catch (e) { /* typed then */ }
  }
  for (const f of a.fields) {
    if (f.choices && choices[f.name]) form.append(choiceField(f, choices[f.name]));
    else form.append(el('label', { class: 'host-field' }, f.label + ' ',
      f.file ? el('input', { type: 'file', name: f.name }) : el('input', { name: f.name })));
  }
  const out = el('pre', { class: 'host-output' });
  const files = el('div', { class: 'files' });
  form.append(el('button', { type: 'submit', class: 'button', text: 'Executar' }));
  form.addEventListener('submit', async (ev) => {
    ev.preventDefault();
    out.textContent = 'Executando…';
    const body = new FormData(form);
    for (const t of form.querySelectorAll('table[data-choices]')) {
      const ticked = [...t.querySelectorAll('input[type=checkbox]:checked')].map((c) => c.value);
      body.set(t.getAttribute('data-choices'), ticked.join(' '));
    }
    try {
      const r = await api('/api/host?action=' + encodeURIComponent(a.name), body, true);
      out.textContent = r.output;
      out.classList.toggle('failed', r.status !== 0);
      files.replaceChildren(el('h3', { text: 'Arquivos' }));
      for (const f of r.files) {
        files.append(el('a', { class: 'file', href: '/api/file?path=' + encodeURIComponent(f.path),
          download: f.path.split('/').pop(), text: f.path + ' (' + f.size + ' bytes)' }));
      }
      outputLinks(files, r.outputs);
    } catch (e) {
      out.textContent = e.message;
      out.classList.add('failed');
    }
  });
  tab.panel.append(form, out, files);
}

// ---- start ----

// A key the page itself would take (its body, a menu behind an open screen)
// goes back to the screen's form: the focus never falls out of it.
function strayKey(ev) {
  const tab = app.tabs.get(app.active);
  if (!tab || tab.kind !== 'screen' || !tab.state || ev.key !== 'Tab') return;
  const form = tab.panel.querySelector('.form.active');
  const inside = document.activeElement && (document.activeElement.closest('.form.active') ||
    document.activeElement.closest('.dialog'));
  if (!form || inside) return;
  ev.preventDefault();
  render(tab);
}

window.addEventListener('DOMContentLoaded', async () => {
  document.addEventListener('keydown', strayKey);
  document.getElementById('login-form').addEventListener('submit', login);
  document.getElementById('logout').addEventListener('click', async () => {
    try { await api('/api/logout', {}); } catch (e) { /* already gone */ }
    for (const key of [...app.tabs.keys()]) closeTab(key);
    showLogin();
  });
  // Leaving the page keeps the session's screens (a reload takes them up
  // again, an abandoned one ends when idle); with edits open it asks first.
  window.addEventListener('beforeunload', (ev) => {
    if (![...app.tabs.values()].some(unsaved)) return;
    ev.preventDefault();
    ev.returnValue = '';
  });
  const res = await fetch('/api/session', { credentials: 'same-origin' });
  if (res.ok) showMain(await res.json());
  else showLogin();
});

// The Objects page: the info objects sorted and searched, edited with the
// editor window's prompts, deleted after a confirmation, added with the
// errors beside their fields, and the overlay files.
import { $, api, change, cell, fillRows, say, sortBy, sortable, button, counter, labelCells } from './common.js';
import { t } from './i18n.js';

const view = { objects: [], sort: { key: 'name', descending: false } };
const latForm = /^\s*\d{2,4}[.,]\d{0,2}\s*[NS]\s*$/i;
const lonForm = /^\s*\d{3,5}[.,]\d{0,2}\s*[EW]\s*$/i;

function draw() {
  const q = $('objects-search').value.trim().toUpperCase();
  const shown = view.objects.filter((o) => !q || o.name.toUpperCase().includes(q) || o.text.toUpperCase().includes(q));
  fillRows($('objects-rows'), sortBy(shown, view.sort.key, view.sort.descending), (tr, ob) => {
    cell(tr, ob.name, 'mono'); cell(tr, ob.text); cell(tr, ob.lat, 'mono'); cell(tr, ob.lon, 'mono');
    const td = cell(tr, '', 'actions');
    td.append(button(t('Edit Name'), { name: ob.name, action: 'rename' }),
      button(t('Edit Text'), { name: ob.name, action: 'text' }),
      button(t('Delete'), { name: ob.name, action: 'delete' }));
  });
  labelCells($('objects-table'));
  $('objects-empty').hidden = view.objects.length > 0;
}

export async function objects() {
  const o = await api('/api/objects');
  view.objects = o.objects;
  $('objects-note').textContent = t('%1 of %2 objects', o.objects.length, o.capacity)
    + (o.editorOpen ? t(' - the Objects editor window is open: changes wait until it closes') : '');
  draw();
}

// Each field's own check, its message beside it; true when all pass.
function checkAdd() {
  const checks = [['add-name', (v) => v.trim() ? '' : t('Enter a name')],
    ['add-lat', (v) => latForm.test(v) ? '' : t('Not a latitude such as 5241.00N')],
    ['add-lon', (v) => lonForm.test(v) ? '' : t('Not a longitude such as 00230.00W')]];
  let ok = true;
  for (const [id, check] of checks) {
    const why = check($(id).value);
    $(id + '-error').textContent = why;
    $(id).setAttribute('aria-invalid', why ? 'true' : 'false');
    if (why && ok) { $(id).focus(); ok = false; }
  }
  return ok;
}

export function setUpObjects() {
  sortable($('objects-table'), view.sort, draw);
  $('objects-search').addEventListener('input', draw);
  const count = counter($('add-text'), $('add-text-count'), 55);
  $('objects-rows').addEventListener('click', async (ev) => {
    const b = ev.target.closest('button');
    if (!b) return;
    const name = b.dataset.name;
    let done = false;
    if (b.dataset.action === 'delete') {
      if (confirm(t('Delete %1?', name))) done = await change('/api/objects/delete', { name });
    } else if (b.dataset.action === 'rename') {
      const n = prompt(t('Please enter the name of the command you wish this object to respond to'), name);
      if (n !== null) done = await change('/api/objects/rename', { name, newName: n });
    } else {
      const row = b.closest('tr');
      const text = prompt(t('Please enter the text which supports this command, upto 55 characters'), row.children[1].textContent);
      if (text !== null) done = await change('/api/objects/text', { name, text });
    }
    if (done) objects();
    else b.focus();
  });
  $('add-form').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    if (!checkAdd()) return;
    if (await change('/api/objects/add', { name: $('add-name').value, text: $('add-text').value,
      lat: $('add-lat').value, lon: $('add-lon').value }, $('add-error'))) {
      for (const id of ['add-name', 'add-text', 'add-lat', 'add-lon']) $(id).value = '';
      count();
      objects();
    }
  });
  for (const id of ['add-name', 'add-lat', 'add-lon'])
    $(id).addEventListener('input', () => { $(id + '-error').textContent = ''; $(id).removeAttribute('aria-invalid'); });
  $('import-form').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    $('import-error').textContent = '';
    const f = $('import-file').files[0];
    if (!f) return;
    try {
      const r = await api('/api/objects/import?name=' + encodeURIComponent(f.name),
        { method: 'POST', body: await f.arrayBuffer(), headers: { 'Content-Type': 'application/octet-stream' } });
      say(r.message);
      objects();
    } catch (e) { $('import-error').textContent = e.message; }
  });
}

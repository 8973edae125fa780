// The Messages page: one station's conversation with the station (what it
// asked, what went back, copies, acks, rejects and give-ups, in order) and a
// box to send it a message through the station's message queue.
import { $, api, say, when, counter } from './common.js';
import { t } from './i18n.js';

const view = { call: '', timer: null };

function line(l) {
  const li = document.createElement('li');
  li.className = l.direction === 'TX' ? 'ours' : 'theirs';
  const head = document.createElement('span');
  head.className = 'when';
  head.textContent = when(l.time) + ' ' + (l.direction === 'TX' ? t('The station') : view.call) + ' · ' + t(l.type)
    + (l.number ? ' {' + l.number + '}' : '');
  const body = document.createElement('span');
  body.className = 'text';
  body.textContent = l.text;
  const marks = [];
  if (l.answered) marks.push(t('answered: %1', l.answered.length ? l.answered.join(' ') : t('nothing sent')));
  if (l.unanswered) marks.push(t('not answered (the loop guard, or no such command)'));
  if (l.copies > 1) marks.push(t('%1 copies', l.copies));
  if (l.acked) marks.push(t('acked'));
  if (l.rejected) marks.push(t('rejected'));
  if (l.waiting) marks.push(t('waiting for an ack'));
  if (l.givenUp) marks.push(t('given up'));
  li.dataset.state = l.acked ? 'acked' : l.rejected ? 'rejected' : l.waiting ? 'waiting' : l.givenUp ? 'givenup' : '';
  const tail = document.createElement('span');
  tail.className = 'marks';
  tail.textContent = marks.join(', ');
  li.append(head, body, tail);
  return li;
}

async function load() {
  if (!view.call) { $('talk-lines').replaceChildren(); $('talk-note').textContent = t('Choose a station'); return; }
  const r = await api('/api/conversation?call=' + encodeURIComponent(view.call));
  $('talk-lines').replaceChildren(...r.lines.map(line));
  const notes = [];
  if (!r.lines.length) notes.push(t('No messages with %1 yet', r.call));
  if (r.mayTransmit) notes.push(r.mayTransmit);
  notes.push(t('%1 sent from this console', r.sentFromConsole));
  $('talk-note').textContent = notes.join(' · ');
}

export async function talk(params) {
  const call = (params.get('call') || view.call || '').toUpperCase();
  view.call = call;
  $('talk-call').value = call;
  try {
    const known = (await api('/api/heard?hours=720')).stations || [];
    $('talk-known').replaceChildren(...known.map((s) => { const o = document.createElement('option'); o.value = s.callsign; return o; }));
  } catch { /* the list is a help only */ }
  await load();
  clearInterval(view.timer);
  // Acks come in by themselves: the page looks again while it is shown.
  view.timer = setInterval(() => {
    if ($('page-talk').hidden) { clearInterval(view.timer); return; }
    load().catch(() => {});
  }, 3000);
}

export function setUpTalk() {
  const count = counter($('talk-text'), $('talk-count'), 67);
  $('talk-pick').addEventListener('submit', (ev) => {
    ev.preventDefault();
    location.hash = '#talk?call=' + encodeURIComponent($('talk-call').value.trim().toUpperCase());
  });
  $('talk-form').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    const err = $('talk-error');
    err.textContent = '';
    const to = $('talk-call').value.trim().toUpperCase();
    try {
      $('talk-send').disabled = true;
      const r = await api('/api/message', { method: 'POST', json: { to, text: $('talk-text').value } });
      say(r.message);
      $('talk-text').value = '';
      count();
      if (to !== view.call) { location.hash = '#talk?call=' + encodeURIComponent(to); return; }
      await load();
    } catch (e) {
      err.textContent = e.message;
    } finally {
      $('talk-send').disabled = false;
    }
  });
}

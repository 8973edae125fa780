// The Status page: the station, its ports, objects on the air, messages
// waiting and the counters.
import { $, api, cell, fillRows, facts, duration, labelCells } from './common.js';
import { t } from './i18n.js';

export async function status() {
  const s = await api('/api/status');
  $('st-version').textContent = s.version;
  $('st-callsign').textContent = s.callsign;
  $('st-service').textContent = s.serviceObject;
  $('st-uptime').textContent = duration(s.uptimeSeconds);
  $('st-history').textContent = s.history.available ? t('kept') : t('off: %1', s.history.problem);
  fillRows($('st-ports'), s.ports, (tr, p) => {
    cell(tr, p.number); cell(tr, p.description);
    cell(tr, p.state, p.up ? 'up' : 'down').dataset.port = p.number;
  });
  fillRows($('st-objects'), s.objectsOnAir, (tr, o) => {
    cell(tr, o.name); cell(tr, o.withdrawAt ? new Date(o.withdrawAt).toLocaleTimeString() : t('stays'));
  });
  fillRows($('st-waiting'), s.waitingMessages, (tr, m) => {
    cell(tr, m.addressee); cell(tr, m.number); cell(tr, m.copies); cell(tr, m.text);
  });
  for (const id of ['st-ports', 'st-objects', 'st-waiting']) labelCells($(id).closest('table'));
  const c = s.counters;
  facts($('st-counters'), [[t('Packets received'), c.packetsReceived], [t('Packets sent'), c.packetsSent],
    [t('Queries answered'), c.queriesAnswered], [t('Acks received'), c.acksReceived],
    [t('Acks sent'), c.acksSent], [t('Retries'), c.retries], [t('Messages given up'), c.messagesGivenUp],
    [t('Announcements'), c.announcements], [t('Info objects stored'), s.storedObjects]]);
}

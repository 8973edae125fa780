// The Setup page: the add-on's settings and the station's own.
import { $, api, change, facts } from './common.js';
import { t } from './i18n.js';

const keys = ['CALLSIGN', 'GUIDEPOST_LAT', 'GUIDEPOST_LON', 'INFO_OBJECT_CALL', 'INFO_OBJECT_TEXT', 'DEFAULT_PATH'];

export async function setup() {
  const s = await api('/api/setup');
  for (const k of keys) $(k).value = s[k];
  $('BROADCAST_ENABLED').checked = s.BROADCAST_ENABLED;
  const st = s.station;
  $('station-callsign').value = st.callsign;
  $('station-latitude').value = st.latitude;
  $('station-longitude').value = st.longitude;
  $('station-ports').value = st.ports.join('\n');
  $('station-ports-note').hidden = !st.portsFromCommandLine;
  // What a port line looks like comes from the program, which knows its kinds.
  $('station-ports-help').textContent = st.portHelp;
  $('station-ports').placeholder = st.portExample;
  $('station-path').value = st.path;
  $('station-filter').value = st.aprsIsFilter;
  // The passcode is never sent to the page: an empty field keeps it.
  $('station-passcode').value = '';
  $('station-passcode').placeholder = st.aprsIsPasscodeSet ? 'set; empty keeps it' : 'none';
  facts($('setup-station'), [[t('Symbol'), st.symbol], [t('Status text'), st.status],
    [t('Map'), st.mapFile || t('world map')],
    [t('Web console'), (s.http.inForce || s.http.listen) + (s.http.public ? t(', public pages') : '')],
    [t('History kept'), t('%1 days', s.http.historyDays)]]);
}

export function setUpSetup() {
  $('setup-form').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    const body = {};
    for (const k of keys) body[k] = $(k).value;
    body.BROADCAST_ENABLED = $('BROADCAST_ENABLED').checked;
    if (await change('/api/setup', body)) setup();
  });
  $('station-form').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    const body = {
      callsign: $('station-callsign').value, latitude: $('station-latitude').value,
      longitude: $('station-longitude').value, path: $('station-path').value,
      aprsIsFilter: $('station-filter').value, aprsIsPasscode: $('station-passcode').value,
      ports: $('station-ports').value.split('\n').map((l) => l.trim()).filter((l) => l),
    };
    if (await change('/api/setup/station', body)) setup();
  });
}

// The Activity page's actions: reading the log again, showing more rows, and the filters. Every
// filter change shows the first rows again.
import { keepCaret } from '../events.js';
import { loadLog } from '../people.js';
import { render } from '../screen.js';
import { S } from '../state.js';
import { LOG_PAGE, viewActivity } from '../views/activity.js';
import { registerView } from '../views/registry.js';
import { onChange, onInput, registerActions } from './registry.js';

const NO_FILTERS = Object.freeze({ who: '', kind: 'all', from: '', to: '', q: '' });

function setFilter(key, value) {
  S.logf = { ...S.logf, [key]: value };
  S.logN = LOG_PAGE;
}

registerView('activity', viewActivity, () => {
  if (S.loaded && !S.log) loadLog();
});

registerActions({
  'log-refresh': () => {
    S.log = null;
    render();
  },
  'log-more': () => {
    S.logN += LOG_PAGE;
    render();
  },
  'log-clear': () => {
    S.logf = { ...NO_FILTERS };
    S.logN = LOG_PAGE;
    render();
  },
});

onChange((el) => S.view === 'activity' && el.dataset?.logf !== undefined, (el) => {
  setFilter(el.dataset.logf, el.value);
  render();
});

onInput((el) => S.view === 'activity' && el.id === 'log-q', (el) => {
  setFilter('q', el.value);
  keepCaret(el, render);
});

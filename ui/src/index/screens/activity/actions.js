// The Activity page's actions: reading the log again, showing more rows, and the filters. Every
// filter change shows the first rows again.
import { E } from '../../modules.js';
import { keepCaret } from '../../shell/events.js';
import { loadLog } from '../../data/admin.js';
import { render } from '../../shell/screen.js';
import { S } from '../../state.js';
import { LOG_PAGE, viewActivity } from './view.js';
import { registerView } from '../../shell/views.js';
import { onChange, onInput, registerActions } from '../../shell/actions.js';

const NO_FILTERS = Object.freeze({ who: '', kind: 'all', from: '', to: '', q: '' });

function setFilter(key, value) {
  S.logf = { ...S.logf, [key]: value };
  S.logN = LOG_PAGE;
}

registerView('activity', viewActivity, () => {
  if (S.loaded && !S.log) loadLog();
});

const { NO_NEED } = E;

registerActions('activity', {
  'log-refresh': {
    need: NO_NEED,
    run: () => {
      S.log = null;
      render();
    },
  },
  'log-more': {
    need: NO_NEED,
    run: () => {
      S.logN += LOG_PAGE;
      render();
    },
  },
  'log-clear': {
    need: NO_NEED,
    run: () => {
      S.logf = { ...NO_FILTERS };
      S.logN = LOG_PAGE;
      render();
    },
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

// Every screen of the page, each registering its views, actions, openers and input rows as it is
// imported. The order counts: change and input rows are tried in the order they were added.
import '../shell/shell-actions.js';
import './placeholders/lists.js';
import './placeholders/editors.js';
import './invoices/actions.js';
import './issuers/actions.js';
import './clients/actions.js';
import './data-dialog/actions.js';
import './people/actions.js';
import './activity/actions.js';
import './builder/actions.js';
import './image-editor/actions.js';
import './media/actions.js';
import './extras/actions.js';
import './templates/actions.js';
import './doctypes/actions.js';

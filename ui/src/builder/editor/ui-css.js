// The builder's own interface styles (classes beginning "tb-"), drawn with the page's theme
// variables so both themes reach it.
export const UI_CSS = `
.tbuild{position:fixed;inset:12px;z-index:1000;display:flex;flex-direction:column;background:var(--surface);color:var(--ink);
  border:1px solid var(--line);border-radius:10px;box-shadow:var(--shadow);overflow:hidden;font-size:13px}
.tb-head,.tb-foot{display:flex;align-items:center;gap:10px;padding:8px 12px;border-bottom:1px solid var(--line)}
.tb-foot{border-top:1px solid var(--line);border-bottom:none}
.tb-grow{flex:1}
.tb-badge{font-size:11px;padding:1px 6px;border-radius:8px;background:var(--accent-soft);color:var(--accent)}
.tb-head .tb-name{flex:0 0 280px;width:280px}
.tb-status{color:var(--muted)}
.tb-main{flex:1;display:flex;min-height:0}
.tb-left{width:230px;flex:none;display:flex;flex-direction:column;border-right:1px solid var(--line);overflow:auto;padding:8px}
.tb-right{width:330px;flex:none;border-left:1px solid var(--line);overflow:auto;padding:8px}
.tb-canvas{flex:1;min-width:0;background:var(--bg);position:relative}
.tb-canvas .gjs-editor{background:var(--bg)}
.tb-canvas .gjs-cv-canvas{width:100%;height:100%;top:0}
.tb-tabs,.tb-scope{display:flex;gap:4px;margin:0 0 8px}
.tb-tab{border:1px solid var(--line);background:var(--surface);color:var(--ink);border-radius:6px;padding:3px 10px;cursor:pointer}
.tb-tab.on{background:var(--accent-soft);border-color:var(--accent);color:var(--accent)}
.tb-blocks{display:grid;grid-template-columns:1fr 1fr;gap:6px}
.tb-blocks h4{grid-column:1/-1;margin:8px 0 0;font-size:11px;text-transform:uppercase;color:var(--muted)}
.tb-tile{border:1px solid var(--line);border-radius:6px;background:var(--surface);color:var(--ink);padding:8px 4px;cursor:grab;font-size:12px}
.tb-tile.on{border-color:var(--accent);background:var(--accent-soft)}
.tb-armed .tb-canvas{cursor:crosshair}
.tb-hint{color:var(--muted);font-size:12px;margin:4px 0}
.tb-warn{color:var(--warn);font-size:12px}
.tb-field{display:flex;flex-direction:column;gap:2px;margin:0 0 8px}
.tb-flabel{font-size:12px;color:var(--muted)}
.tb-field input[type=text],.tb-field input[type=number],.tb-field select{width:100%;box-sizing:border-box}
.tb-row{display:flex;gap:6px;align-items:center}
.tb-row .tb-field{flex:1}
.tb-check{display:flex;gap:6px;align-items:center;margin:0 0 8px}
.tb-fieldbox{border:1px solid var(--line);border-radius:6px;padding:8px;margin:0 0 8px}
.tb-fieldbox textarea,.tb-bodyed textarea{width:100%;box-sizing:border-box}
.tb-code-name{font-size:11px;color:var(--muted)}
.tb-btn{border:1px solid var(--line);background:var(--surface);color:var(--ink);border-radius:5px;padding:2px 8px;cursor:pointer}
.tb-btn.on{border-color:var(--accent);color:var(--accent)}
.tb-sel{margin:4px 0 8px;font-size:14px}
.tb-code{width:100%;min-height:320px;box-sizing:border-box;font-family:monospace;font-size:12px}
.tb-msg{flex:1;min-height:1em}
.tb-msg.bad{color:var(--crit)}
.tb-row .tb-btn{flex:none}
.tb-right .tb-row{flex-wrap:wrap}
.tb-right h4{margin:12px 0 6px;font-size:12px}
.tb-sector{border-top:1px solid var(--line);padding:4px 0}
.tb-sector .tb-field{display:grid;grid-template-columns:96px 1fr;align-items:center;gap:6px;margin:0 0 6px}
.tb-sector summary{cursor:pointer;font-size:12px;font-weight:600;margin:0 0 6px}
.tb-ring{border:1px solid var(--line);border-radius:6px;margin:0 0 8px;padding:4px 6px}
.tb-ring legend{font-size:12px;color:var(--muted)}
.tb-ring .tb-row .tb-field{flex:1 1 40px;min-width:0}
.tb-rule{margin:0 0 10px}
.tb-rule .tb-code{min-height:0}
.tb-link{border:none;background:none;color:var(--accent);cursor:pointer;padding:0;text-decoration:underline}
.gjs-rte-action[data-tb=value]{width:auto;padding:0 8px;white-space:nowrap}
.tb-values{background:var(--surface);color:var(--ink);border:1px solid var(--line);border-radius:6px;box-shadow:var(--shadow);min-width:240px}
.tb-right > .tb-btn,.tb-tabbody > .tb-btn{margin:0 0 8px}
`;

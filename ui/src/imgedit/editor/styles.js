// The editor's style sheet, added to the page once when it first opens. It uses the page's theme
// variables where they exist and falls back to plain colours otherwise.

export const EDITOR_CSS = `
.ie{width:calc(100vw - 32px);height:calc(100vh - 32px);max-width:none;max-height:none;padding:0;border:1px solid var(--line,#d0d5dd);border-radius:10px;background:var(--panel,#fff);color:var(--ink,#16233b);font:14px/1.35 system-ui,sans-serif}
.ie[open]{display:flex;flex-direction:column}
.ie::backdrop{background:rgba(15,23,42,.55)}
.ie .ico{width:17px;height:17px;fill:none;stroke:currentColor;stroke-width:1.75;stroke-linecap:round;stroke-linejoin:round}
.ie button{font:inherit;color:inherit;cursor:pointer}
.ie button:disabled{opacity:.45;cursor:default}
.ie-head{display:flex;align-items:center;gap:6px;padding:8px 12px;border-bottom:1px solid var(--line,#e4e7ec)}
.ie-head h2{font-size:15px;margin:0 auto 0 0;overflow:hidden;text-overflow:ellipsis;white-space:nowrap}
.ie-ib{display:inline-flex;align-items:center;justify-content:center;width:30px;height:30px;border:1px solid transparent;border-radius:6px;background:none;padding:0}
.ie-ib:hover:not(:disabled){background:var(--hover,#f2f4f7)}
.ie-ib.on{background:#e8f1fc;border-color:#2378d6;color:#2378d6}
.ie-zoom{min-width:52px;text-align:center;font-variant-numeric:tabular-nums}
.ie-body{flex:1;display:flex;min-height:0}
.ie-rail{display:flex;flex-direction:column;gap:4px;padding:8px 6px;border-right:1px solid var(--line,#e4e7ec)}
.ie-rail hr{width:100%;border:0;border-top:1px solid var(--line,#e4e7ec);margin:2px 0}
.ie-rail .ie-ib{width:34px;height:34px}
.ie-stagewrap{flex:1;position:relative;min-width:0;background:#d9dee6;overflow:hidden}
.ie-stage{position:absolute;inset:0}
.ie-stage.pan{cursor:grab}.ie-stage.texting{cursor:text}.ie-stage.cross{cursor:crosshair}.ie-stage.brush{cursor:none}
.ie-busy{position:absolute;inset:0;display:flex;align-items:center;justify-content:center;background:rgba(15,23,42,.35);color:#fff;font-weight:600;z-index:5}
.ie-busy[hidden],.ie-cropbox[hidden]{display:none}
.ie-cropbox{position:absolute;inset:12px;z-index:4;background:#1d2939}
.ie-cropbox img{display:block;max-width:100%}
.ie-side{width:300px;display:flex;flex-direction:column;border-left:1px solid var(--line,#e4e7ec);min-height:0}
.ie-panel{padding:10px 12px;border-bottom:1px solid var(--line,#e4e7ec);overflow:auto;max-height:60%}
.ie-panel h3{font-size:13px;margin:0 0 8px}
.ie-panel p{margin:6px 0;color:var(--muted,#475467);font-size:13px}
.ie-panel label{display:flex;align-items:center;gap:6px;margin:6px 0;font-size:13px}
.ie-panel input[type=number]{width:74px}
.ie-panel input[type=range]{flex:1}
.ie-panel .ie-row{display:flex;flex-wrap:wrap;gap:6px;margin:6px 0}
.ie-btn{border:1px solid var(--line,#d0d5dd);border-radius:6px;background:var(--panel,#fff);padding:5px 10px}
.ie-btn.on{border-color:#2378d6;color:#2378d6}
.ie-btn.primary{background:#2378d6;border-color:#2378d6;color:#fff}
.ie-sw{width:20px;height:20px;border-radius:4px;border:1px solid #98a2b3;padding:0}
.ie-anchor{display:grid;grid-template-columns:repeat(3,22px);gap:2px}
.ie-anchor button{width:22px;height:22px;border:1px solid #d0d5dd;border-radius:3px;background:#fff;padding:0}
.ie-anchor button.on{background:#2378d6}
.ie-layers{flex:1;overflow:auto;padding:8px 12px}
.ie-ltools{display:flex;gap:4px;margin-bottom:6px}
.ie-layer{display:flex;align-items:center;gap:8px;padding:4px;border-radius:6px;border:1px solid transparent;cursor:pointer}
.ie-layer.sel{border-color:#2378d6;background:#e8f1fc}
.ie-layer canvas,.ie-layer .ie-ticon{width:40px;height:40px;object-fit:contain;background:#e9edf3;border-radius:4px;flex:none;display:flex;align-items:center;justify-content:center}
.ie-layer .ie-lname{font-weight:600;overflow:hidden;text-overflow:ellipsis;white-space:nowrap}
.ie-layer .ie-lmeta{font-size:12px;color:var(--muted,#667085)}
.ie-layer .ie-ltext{flex:1;min-width:0}
.ie-foot{display:flex;align-items:center;gap:10px;padding:8px 12px;border-top:1px solid var(--line,#e4e7ec)}
.ie-foot input{width:260px}
.ie-msg{flex:1;color:#b42318;font-size:13px}
.ie-size{color:var(--muted,#667085);font-variant-numeric:tabular-nums}
`;

// The Lucide icons the image editor draws (its tool rail, head and layer list), by Lucide name.
// The build turns each into one path text inside imgedit.js.
export const ICON_NAMES = [
  'mouse-pointer-2', 'hand', 'crop', 'frame', 'type', 'paintbrush', 'shapes', 'wand-sparkles',
  'sliders-horizontal', 'eraser', 'history', 'image-plus', 'undo-2', 'redo-2', 'zoom-in', 'zoom-out',
  'maximize', 'eye', 'eye-off', 'lock', 'lock-open', 'copy', 'trash-2', 'arrow-up', 'arrow-down',
  'rotate-ccw', 'rotate-cw', 'flip-horizontal-2', 'flip-vertical-2', 'scan', 'pipette',
];

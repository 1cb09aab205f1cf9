// The image editor's libraries as one browser script behind the global `TarnwickImageLibs`: the
// stage, its layers and handles; the crop frame with its style sheet; high-quality down-scaling.
// The editor loads it only when it opens, so the page never pays for it otherwise.
export { default as Konva } from 'konva';
export { default as Cropper } from 'cropperjs';
export { default as Pica } from 'pica';
export { default as cropperCss } from 'cropperjs/dist/cropper.min.css';

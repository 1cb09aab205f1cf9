// The font files the page carries, copied at build time from the pinned font packages into the
// assets under fonts/. Fonts are never kept in the repository as loose files. Every family is
// under the SIL Open Font License; its licence text travels with it.
const PKG = 'node_modules/@expo-google-fonts';

// [folder in the package, file name prefix in the package, our file name suffix]
const FACES = [
  ['400Regular', '400Regular', 'Regular'],
  ['500Medium', '500Medium', 'Medium'],
  ['600SemiBold', '600SemiBold', 'SemiBold'],
  ['700Bold', '700Bold', 'Bold'],
  ['400Regular_Italic', '400Regular_Italic', 'Italic'],
  ['700Bold_Italic', '700Bold_Italic', 'BoldItalic'],
];
const BASE_FACES = new Set(['Regular', 'Bold', 'Italic', 'BoldItalic']);

// [package, family name in file names, our file prefix, licence file, base family only]
const FAMILIES = [
  ['arimo', 'Arimo', 'Arimo', 'OFL.txt', true],
  ['inter', 'Inter', 'Inter', 'OFL-Inter.txt', false],
  ['roboto', 'Roboto', 'Roboto', 'OFL-Roboto.txt', false],
  ['plus-jakarta-sans', 'PlusJakartaSans', 'PlusJakartaSans', 'OFL-PlusJakartaSans.txt', false],
];

export const FONT_FILES = FAMILIES.flatMap(([pkg, inPkg, prefix, licence, baseOnly]) => [
  ...FACES.filter(([, , suffix]) => !baseOnly || BASE_FACES.has(suffix)).map(([folder, stem, suffix]) => ({
    from: `${PKG}/${pkg}/${folder}/${inPkg}_${stem}.ttf`,
    to: `fonts/${prefix}-${suffix}.ttf`,
  })),
  { from: `${PKG}/${pkg}/LICENSE_FONT`, to: `fonts/${licence}` },
]);

export default FONT_FILES;

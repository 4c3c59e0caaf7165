// Punycode (RFC 3492), as the extension's modules import it. In the source
// tree this passes on the copy npm installed, for the unit tests;
// tools/build.mjs puts the library itself in its place.
export { toUnicode } from "../../node_modules/punycode/punycode.es6.js";

// What a link on a page means to this extension: whether a click on it is
// ours, and the Office link the desktop helper is sent for it.
//
// Content scripts cannot be modules, so this file is a plain script that
// puts its names on the global object of whoever loads it: the content
// script (registered before content.js), the background (imported for that
// effect), and Node's tests; office_extensions.js comes before it.
"use strict";
(() => {
  // The desktop helper's table of file extensions, by application
  // (office_extensions.js, loaded before this file).
  const officeExtensions = globalThis.docbridgeOfficeExtensions;
  if (!officeExtensions) throw new Error("shared/office_extensions.js must be loaded before shared/link.js");

  const schemeOf = Object.freeze({ word: "ms-word", excel: "ms-excel", powerpoint: "ms-powerpoint" });
  const applicationOfScheme = Object.freeze({
    "ms-word": "word", "ms-excel": "excel", "ms-powerpoint": "powerpoint",
  });

  // "Open for edit": the command the helper passes on for a file link.
  const fileLinkCommand = "ofe";

  const hasOwn = (object, key) => Object.prototype.hasOwnProperty.call(object, key);

  // What every URL parser does first (https://url.spec.whatwg.org/#concept-basic-url-parser):
  // leading and trailing C0 controls and spaces go, and so do tabs and line breaks anywhere.
  function cleanUrlText(text) {
    return text.replace(/^[\u0000-\u0020]+|[\u0000-\u0020]+$/g, "").replace(/[\t\n\r]/g, "");
  }

  const schemePattern = /^([A-Za-z][A-Za-z0-9+.-]*):/;

  // Removes "." and ".." segments from a path that starts with "/".
  function withoutDotSegments(path) {
    const out = [];
    const segments = path.split("/").slice(1);
    segments.forEach((segment, index) => {
      const last = index === segments.length - 1;
      if (segment === "." || segment === "..") {
        if (segment === "..") out.pop();
        if (last) out.push("");
      } else {
        out.push(segment);
      }
    });
    return "/" + out.join("/");
  }

  // A relative reference against a file: base, by hand: Firefox's own parser
  // drops the server of a file URL (file://fs01/share/a.docx reads
  // file:///share/a.docx), so its answer cannot be used for shares.
  function resolveAgainstFileBase(reference, base) {
    const baseMatch = /^file:(\/\/[^/?#]*)?([^?#]*)/i.exec(base.replace(/\\/g, "/"));
    const authority = baseMatch[1] ?? "//";
    const basePath = baseMatch[2].startsWith("/") ? baseMatch[2] : "/" + baseMatch[2];
    const ref = reference.replace(/\\/g, "/");
    const split = /^([^?#]*)(.*)$/.exec(ref);
    let path = split[1];
    const tail = split[2];
    if (ref.startsWith("//")) return "file:" + ref;
    if (path === "") return "file:" + authority + basePath + tail;
    if (!path.startsWith("/")) path = basePath.slice(0, basePath.lastIndexOf("/") + 1) + path;
    return "file:" + authority + withoutDotSegments(path) + tail;
  }

  // The URL a link's href attribute names, resolved against the document's
  // base URL. Only the two kinds of URL this extension cares about are
  // resolved; anything else (a relative link on an http page, mailto:, ...)
  // gives null. The attribute, not the href property, is read: see above.
  function linkTarget(hrefAttribute, baseUrl) {
    if (typeof hrefAttribute !== "string") return null;
    const text = cleanUrlText(hrefAttribute);
    // Paths pasted as they are: a share (\\fs01\share\plan.docx) or a
    // drive (S:\Projects\plan.docx; a one-letter "scheme" is none).
    if (/^\\\\[^\\/]/.test(text)) return "file:" + text;
    if (/^[A-Za-z]:[\\/]/.test(text)) return "file:///" + text;
    const scheme = schemePattern.exec(text);
    if (scheme) return scheme[1].toLowerCase() + text.slice(scheme[1].length);
    if (typeof baseUrl === "string" && /^file:/i.test(baseUrl)) return resolveAgainstFileBase(text, baseUrl);
    return null;
  }

  // Characters a URL parser percent-encodes in a path
  // (https://url.spec.whatwg.org/#path-percent-encode-set), and everything
  // outside ASCII as UTF-8 (a lone surrogate becomes U+FFFD, as there).
  const utf8 = new TextEncoder();
  function percentEncodeLikeAParser(text) {
    return text.replace(/[\u0000-\u001f "<>`{}\u007f-\uffff]+/g, (run) =>
      Array.from(utf8.encode(run), (byte) => "%" + byte.toString(16).toUpperCase().padStart(2, "0")).join(""));
  }

  // A file: URL in the plain form the desktop helper takes
  // (file://SERVER/share/..., file:///X:/..., file://localhost/X:/...),
  // from the spellings pages use: backslashes as slashes, "file:C:/x" as
  // "file:///C:/x", four slashes or more (file:////fs01/...,
  // file://\\fs01\...) as the share they name, unsafe characters encoded
  // as the browser's parser encodes them. Nothing else changes, and nothing
  // is judged here: the desktop helper refuses every other form with its
  // reason. In particular "localhost" is never dropped to bring another
  // server forward: file://localhost/\\server\share\... and
  // file:////localhost/... stay as written (with slashes), so the helper
  // sees the form a page used and refuses it.
  function plainFileUrl(url) {
    const end = url.search(/[?#]/);
    const cut = end === -1 ? url.length : end;
    let rest = url.slice("file:".length, cut).replace(/\\/g, "/");
    const slashes = /^\/*/.exec(rest)[0].length;
    const afterSlashes = rest.slice(slashes);
    if (/^[A-Za-z]:(\/|$)/.test(afterSlashes)) rest = "///" + afterSlashes;
    else if (slashes >= 4 && !/^localhost(\/|$)/i.test(afterSlashes)) rest = "//" + afterSlashes;
    else if (!rest.startsWith("//")) rest = "//" + (rest.startsWith("/") ? "" : "/") + rest;
    return "file:" + percentEncodeLikeAParser(rest + url.slice(cut));
  }

  // The file extension of a file URL's path, in lower case ("" when none).
  function extensionOf(fileUrl) {
    const path = fileUrl.split(/[?#]/, 1)[0];
    const name = path.slice(path.lastIndexOf("/") + 1);
    const dot = name.lastIndexOf(".");
    return dot === -1 ? "" : name.slice(dot + 1).toLowerCase();
  }

  // The last part of a file URL's path, decoded, for the user's eyes.
  function fileNameOf(fileUrl) {
    const path = fileUrl.split(/[?#]/, 1)[0];
    const name = path.slice(path.lastIndexOf("/") + 1);
    try {
      return decodeURIComponent(name);
    } catch {
      // Not an escape: the name as written.
      return name;
    }
  }

  // An Office link's command ("ofe", "ofv", "nft") and the file URL it carries.
  const carriedFileUrl = /^([^|%]*)(?:\|u\||%7cu%7c)(file:.*)$/i;

  // The Office link for a URL, or null when the browser keeps the link:
  //   a file: URL of an Office document (by its extension, in any letter case)
  //     -> { link: "ms-word:ofe|u|<file URL>", application: "word", ... };
  //   an ms-word:, ms-excel: or ms-powerpoint: link that carries a file: URL
  //     -> the link rebuilt as scheme:command|u|<the file URL in its plain
  //        form> (the scheme in lower case, the command as written).
  // Forms that the helper refuses ("?", "#", a file URL of another kind
  // inside an Office link) are returned too: the helper decides, and the
  // user is told what it said.
  function officeLinkFor(url) {
    if (typeof url !== "string") return null;
    const scheme = schemePattern.exec(url);
    if (!scheme) return null;
    const name = scheme[1].toLowerCase();
    if (name === "file") {
      const fileUrl = plainFileUrl(url);
      const extension = extensionOf(fileUrl);
      if (!hasOwn(officeExtensions, extension)) return null;
      const application = officeExtensions[extension];
      return {
        link: `${schemeOf[application]}:${fileLinkCommand}|u|${fileUrl}`,
        application,
        fileUrl,
        fileName: fileNameOf(fileUrl),
      };
    }
    if (!hasOwn(applicationOfScheme, name)) return null;
    const carried = carriedFileUrl.exec(url.slice(name.length + 1));
    if (!carried) return null;
    const fileUrl = plainFileUrl(carried[2]);
    const extension = extensionOf(fileUrl);
    return {
      link: `${name}:${carried[1]}|u|${fileUrl}`,
      application: hasOwn(officeExtensions, extension) ? officeExtensions[extension] : applicationOfScheme[name],
      fileUrl,
      fileName: fileNameOf(fileUrl),
    };
  }

  // The last folder of a folder's file URL ("file://fs01/share/Projects/" ->
  // "Projects"), decoded, for the user's eyes.
  const folderNameOf = (fileUrl) => fileNameOf(fileUrl.split(/[?#]/, 1)[0].replace(/\/+$/, ""));

  // What a link leads to, by the URL's shape alone; whether anything
  // happens is the helper's to say, from its plan:
  //   { kind: "office", ...officeLinkFor(url) }  an Office document: it opens
  //   { kind: "folder", fileUrl, fileName }      a file URL ending in "/": the folder opens
  //   { kind: "file", fileUrl, fileName }        any other file URL: the file is
  //                                              shown in its folder, never run
  // and null for every other URL (the browser keeps the link).
  function fileLinkFor(url) {
    const office = officeLinkFor(url);
    if (office) return { kind: "office", ...office };
    if (typeof url !== "string" || !/^file:/i.test(url)) return null;
    const fileUrl = plainFileUrl(url);
    if (fileUrl.split(/[?#]/, 1)[0].endsWith("/")) return { kind: "folder", fileUrl, fileName: folderNameOf(fileUrl) };
    return { kind: "file", fileUrl, fileName: fileNameOf(fileUrl) };
  }

  globalThis.docbridgeLink = Object.freeze({ officeExtensions, linkTarget, officeLinkFor, fileLinkFor, fileNameOf });
})();

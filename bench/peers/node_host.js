#!/usr/bin/env node
// A native-messaging host on the npm package chrome-native-messaging,
// answering the same messages as zelvora-docbridge: "test" with success/v1,
// and "open-ms-link" by checking the link and starting powershell from PATH
// with a two-second limit. For the benchmark only.
'use strict';
const fs = require('fs');
const { spawn } = require('child_process');
const nativeMessage = require('chrome-native-messaging');

const LINK = /^ms-(word|excel|powerpoint):(nft|ofe|ofv)(\|u\||%7[cC]u%7[cC])(file:\/\/[^?#]*\.(do[ct][xm]?|docb|xl[st][xm]?|xlm|xlsb|p(pt|ot|ps)[xm]?|sld[xm]))$/;

function openLink(link, reply) {
  const match = LINK.exec(typeof link === 'string' ? link : '');
  if (!match) return reply({ type: 'error', payload: 'Link is invalid' });
  const url = match[4].replace(/'/g, "''");
  const command = `Start-Process -FilePath 'winword' -ArgumentList '"${url}"'`;
  const log = fs.openSync('cmd.log', 'w');
  let answered = false;
  const answer = (message) => {
    if (answered) return;
    answered = true;
    clearTimeout(timer);
    fs.closeSync(log);
    reply(message);
  };
  const timer = setTimeout(
    () => answer({ type: 'timeout', payload: 'The timeout was reached while waiting for termination' }), 2000);
  const child = spawn('powershell', [command], { stdio: ['ignore', log, log], detached: true });
  child.on('error', () => answer({ type: 'error', payload: 'Failed to start application' }));
  child.on('exit', (code) => answer(code === 0
    ? { type: 'success', payload: 'Office file opened successfully' }
    : { type: 'error', payload: 'Failed to start application' }));
}

function handle(message, push, done) {
  const kind = message && typeof message === 'object' ? message.type : undefined;
  if (kind === 'test') {
    push({ type: 'success', payload: 'v1' });
    done();
  } else if (kind === 'open-ms-link') {
    openLink(message.payload, (reply) => {
      push(reply);
      done();
    });
  } else {
    done();
  }
}

process.stdin
  .pipe(new nativeMessage.Input())
  .pipe(new nativeMessage.Transform(handle))
  .pipe(new nativeMessage.Output())
  .pipe(process.stdout);

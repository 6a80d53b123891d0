// A device's name in the devices list of sync, from what the browser says of itself: the kind of
// machine and whether it is the installed PC app or a browser. Other devices show it as written.
export function deviceLabel(userAgent, installed) {
  const agent = typeof userAgent === 'string' ? userAgent : '';
  const machine = /iPhone/.test(agent) ? 'iPhone'
    : /iPad/.test(agent) ? 'iPad'
      : /Android/.test(agent) ? (/Mobile/.test(agent) ? 'Android phone' : 'Android tablet')
        : /Windows/.test(agent) ? 'Windows PC'
          : /Macintosh|Mac OS X/.test(agent) ? 'Mac'
            : /Linux|X11|CrOS/.test(agent) ? 'Linux PC' : 'Device';
  const program = installed ? 'PC app'
    : /Edg\//.test(agent) ? 'Edge' : /Firefox\//.test(agent) ? 'Firefox' : /Chrome\//.test(agent) ? 'Chrome' : /Safari\//.test(agent) ? 'Safari' : 'browser';
  return `${machine} • ${program}`;
}

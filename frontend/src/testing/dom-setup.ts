// Browser facilities the test document (jsdom) lacks. Tests that care about
// the colour scheme replace window.matchMedia themselves. Node-environment
// tests have no window at all.
if (typeof window !== "undefined" && !window.matchMedia) {
  window.matchMedia = (query: string) =>
    ({
      matches: false,
      media: query,
      onchange: null,
      addListener() {},
      removeListener() {},
      addEventListener() {},
      removeEventListener() {},
      dispatchEvent: () => false,
    }) as MediaQueryList;
}
if (typeof window !== "undefined") window.scrollTo = () => {};

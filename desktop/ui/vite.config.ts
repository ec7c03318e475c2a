// Build of the page that the desktop shell embeds: one script, one stylesheet, the icon and the
// font files, nothing inlined (the window's content security policy refuses data: fonts and inline code).
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

export default defineConfig({
  plugins: [react()],
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
  },
  test: {
    environment: "node",
    // Every test runs where the local day turns before UTC's (east of it); the day and month
    // cases (*.zones.test.*) run again where it turns after (west of it).
    projects: [
      {
        extends: true,
        test: {
          name: "europe-berlin",
          include: ["src/**/tests/*.test.ts", "src/**/tests/*.test.tsx", "tools/tests/*.test.mjs"],
          env: { TZ: "Europe/Berlin" },
        },
      },
      {
        extends: true,
        test: {
          name: "america-los-angeles",
          include: ["src/**/tests/*.zones.test.ts", "src/**/tests/*.zones.test.tsx"],
          env: { TZ: "America/Los_Angeles" },
        },
      },
    ],
  },
});

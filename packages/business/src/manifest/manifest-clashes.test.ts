// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { FeatureManifest } from "./feature-manifest";
import { findManifestClashes, type CoreClaims } from "./manifest-clashes";

const page = () => Promise.resolve({});
const dictionaries = (zh: object, en: object) => ({
  "zh-CN": () => Promise.resolve({ default: zh as never }),
  "en-US": () => Promise.resolve({ default: en as never }),
});

const core: CoreClaims = {
  routeIds: ["routes/app"],
  paths: [{ mount: "root", path: "login" }],
  dictionaries: { "zh-CN": { app: { title: "控制台" } }, "en-US": { app: { title: "Console" } } },
};

const skills: FeatureManifest = {
  name: "skills",
  routes: [{ id: "app.skills", path: "skills", mount: "app", load: page }],
  channelMessageTypes: ["skill.updated"],
  dictionaries: dictionaries({ skills: { title: "技能" } }, { skills: { title: "Skills" } }),
};

describe("manifest clashes", () => {
  it("none for distinct features; the same path under another mount is no clash", async () => {
    const setup: FeatureManifest = {
      name: "setup",
      routes: [{ id: "setup", path: "skills", mount: "root", load: page }],
      dictionaries: dictionaries({ setup: { title: "初始化" } }, { setup: { title: "Setup" } }),
    };
    expect(await findManifestClashes([skills, setup], core)).toEqual([]);
  });

  it.each<{ name: string; other: FeatureManifest; clash: string }>([
    {
      name: "route id",
      other: { name: "b", routes: [{ id: "app.skills", path: "b", mount: "app", load: page }] },
      clash: 'route id "app.skills": feature skills and feature b',
    },
    {
      name: "route id of the app",
      other: { name: "b", routes: [{ id: "routes/app", path: "b", mount: "app", load: page }] },
      clash: 'route id "routes/app": core and feature b',
    },
    {
      name: "path",
      other: { name: "b", routes: [{ id: "b", path: "skills", mount: "app", load: page }] },
      clash: 'path "app:skills": feature skills and feature b',
    },
    {
      name: "redirect onto a page's path",
      other: { name: "b", redirects: [{ from: "skills", mount: "app", to: "/app" }] },
      clash: 'path "app:skills": feature skills and feature b',
    },
    {
      name: "path of the app",
      other: { name: "b", routes: [{ id: "b", path: "login", mount: "root", load: page }] },
      clash: 'path "root:login": core and feature b',
    },
    {
      name: "channel message type",
      other: { name: "b", channelMessageTypes: ["skill.updated"] },
      clash: 'channel message type "skill.updated": feature skills and feature b',
    },
    {
      name: "feature name",
      other: { name: "skills" },
      clash: 'feature name "skills": feature skills and feature skills',
    },
    {
      name: "translation key of another feature",
      other: { name: "b", dictionaries: dictionaries({ skills: { title: "x" } }, { other: { a: "x" } }) },
      clash: 'zh-CN key "skills.title": feature skills and feature b',
    },
    {
      name: "translation key of the core",
      other: { name: "b", dictionaries: dictionaries({ b: { a: "x" } }, { app: { title: "x" } }) },
      clash: 'en-US key "app.title": core and feature b',
    },
    {
      name: "text where another has a group",
      other: { name: "b", dictionaries: dictionaries({ skills: "x" }, { b: { a: "x" } }) },
      clash: 'zh-CN key "skills": a group in feature skills, a text in feature b',
    },
    {
      name: "group where another has a text",
      other: { name: "b", dictionaries: dictionaries({ app: { title: { short: "x" } } }, { b: { a: "x" } }) },
      clash: 'zh-CN key "app.title": a text in core, a group in feature b',
    },
  ])("$name", async ({ other, clash }) => {
    expect(await findManifestClashes([skills, other], core)).toContain(clash);
  });
});
